// LineBuffer: whole lines gathered in a fixed buffer for a TraceDevice, such as a trace file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace digipat {

// Where the bytes of a trace or of the weights go. Write returns false when
// they could not all be written.
class TraceDevice {
 public:
  virtual ~TraceDevice() = default;
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // The whole lines buffered and not yet written, from the start of the
  // buffer whose bytes the next Write takes; told after every line. For a
  // device that writes them out when the process is ended before then.
  virtual void Hold(std::span<const std::uint8_t> /*whole_lines*/) {}
};

// Lines gathered in a buffer of fixed size and written to the device whenever
// the next line would not fit, so that nothing is allocated per line. Once a
// write has failed, nothing more is written.
class LineBuffer {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

  explicit LineBuffer(TraceDevice& device) : device_(device) {}

  // Adds one whole line (at most kBufferSize bytes, its line feed included);
  // raises kTraceFailure when a full buffer cannot be written.
  void Add(std::string_view line);
  // Writes what is buffered; false when the device failed, now or before.
  bool Flush();

 private:
  TraceDevice& device_;
  std::array<std::uint8_t, kBufferSize> buffer_;
  std::size_t length_ = 0;
  bool failed_ = false;
};

}  // namespace digipat
