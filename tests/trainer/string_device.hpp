// StringDevice: a trace device that keeps what it is given, or refuses every write.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "trainer/line_buffer.hpp"

namespace digipat::testing {

// Keeps the bytes written in `text` and counts the writes; with `fail` set it
// refuses each one.
class StringDevice final : public TraceDevice {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    ++writes;
    if (fail) return false;
    text.append(bytes.begin(), bytes.end());
    return true;
  }
  std::string text;
  int writes = 0;
  bool fail = false;
};

}  // namespace digipat::testing
