// TraceFile: the file of --trace, created or emptied at start.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "trainer/presentation_trace.hpp"

namespace digipat {

// The trace device of --trace: a file created, or emptied, at start.
class TraceFile final : public TraceDevice {
 public:
  TraceFile() = default;
  ~TraceFile() override;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Returns what failed ("" when all is well).
  std::string Open(const std::string& path);
  // False when the bytes could not all be written; Failure() then says why.
  bool Write(std::span<const std::uint8_t> bytes) override;
  // Closes the file: a failure to close loses what the system still held.
  // Returns Failure().
  std::string Close();
  // What failed, as the report line says it ("" when nothing did).
  const std::string& Failure() const { return failure_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::string failure_;
};

}  // namespace digipat
