// PrinterFile: the printer device of --printer, a file the echo appends whole lines to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "console/console_host.hpp"
#include "platform/full_writes.hpp"

namespace digipat {

// The printer device of --printer: the bytes echoed to it are appended to a
// file, a line at a time. Each line, up to and including its line feed, goes
// out in one write on a descriptor opened for appending, so that programs
// sharing the file interleave whole lines; a line longer than the buffer goes
// out in pieces of its size.
//
// The descriptor is the program's own and non-blocking (a pipe with no reader
// fails to open rather than waiting for one): a write that waits does so in
// poll(), and a break or a stop gives it up, with every write after it.
class PrinterFile final : public PrinterDevice {
 public:
  PrinterFile() = default;
  ~PrinterFile() override;
  PrinterFile(const PrinterFile&) = delete;
  PrinterFile& operator=(const PrinterFile&) = delete;

  // Opens `path` for appending, creating it when it does not exist. Returns
  // what failed ("" when all is well).
  std::string Open(const std::string& path);
  // What a waiting write gives up for, from now on.
  void GiveUpFor(const GiveUpWatch& watch) { give_up_.emplace(watch); }
  // Keeps the bytes until their line ends or the buffer is full, then writes
  // them. False when that write fails; its bytes are dropped.
  bool Write(std::span<const std::uint8_t> bytes) override;
  // Writes out a line that has not ended (at the end of the run). Returns
  // what failed ("" when all is well).
  std::string Finish();

 private:
  static constexpr std::size_t kLineCapacity = 1024;

  // Writes the buffered bytes; false when that fails.
  bool WriteLine();

  int fd_ = -1;
  std::string path_;
  std::optional<GiveUpWatch> give_up_;
  std::array<std::uint8_t, kLineCapacity> line_{};
  std::size_t length_ = 0;
  bool given_up_ = false;
  int error_ = 0;  // the errno of the last write that failed
};

}  // namespace digipat
