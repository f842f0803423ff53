// OutputBuffer: redirected standard output gathered into whole writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace digipat {

// The most bytes of standard output gathered for one write.
inline constexpr std::size_t kStdoutBufferSize = 4096;
// The most bytes of standard input taken by one read.
inline constexpr std::size_t kStdinBufferSize = 4096;

// Where an OutputBuffer's bytes go: the host's own write.
class OutputWriter {
 public:
  virtual ~OutputWriter() = default;
  // Writes all of `bytes`; false when the write failed or gave up.
  virtual bool WriteOutput(std::span<const std::uint8_t> bytes) = 0;
};

// Bytes gathered for the writer, kStdoutBufferSize at most: each time the
// buffer is full it is written and begun again, and Flush writes what it
// holds. Once a write has failed or given up, nothing more is written: what
// comes after is dropped.
class OutputBuffer {
 public:
  explicit OutputBuffer(OutputWriter& writer) : writer_(writer) {}

  void Append(std::span<const std::uint8_t> bytes);
  void Flush();

 private:
  OutputWriter& writer_;
  std::array<std::uint8_t, kStdoutBufferSize> bytes_{};
  std::size_t length_ = 0;
  bool ended_ = false;
};

}  // namespace digipat
