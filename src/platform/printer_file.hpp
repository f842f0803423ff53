#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/console_host.hpp"

namespace digipat {

// The printer device of --printer: the bytes echoed to it are appended to a
// file.
class PrinterFile final : public PrinterDevice {
 public:
  PrinterFile() = default;
  ~PrinterFile() override;
  PrinterFile(const PrinterFile&) = delete;
  PrinterFile& operator=(const PrinterFile&) = delete;

  // Opens `path` for appending, creating it when it does not exist. Returns
  // what failed ("" when all is well).
  std::string Open(const std::string& path);
  // False when the bytes could not all be written.
  bool Write(std::span<const std::uint8_t> bytes) override;

 private:
  int fd_ = -1;
};

}  // namespace digipat
