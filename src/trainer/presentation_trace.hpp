// PresentationTrace: one CSV line per presentation, buffered, for a trace file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "print/fixed_text.hpp"
#include "trainer/presentation_observer.hpp"

namespace digipat {

// Where the trace's bytes go. Write returns false when they could not all be
// written.
class TraceDevice {
 public:
  virtual ~TraceDevice() = default;
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // The whole lines buffered and not yet written, from the start of the
  // buffer whose bytes the next Write takes; told after every line. For a
  // device that writes them out when the process is ended before then.
  virtual void Hold(std::span<const std::uint8_t> /*whole_lines*/) {}
};

// The header line of a trace: the run's seed, the pass, the character, the
// digit its glyph shows (character 10 is the digit 0), each neuron's output as
// the display shows it (".####"), the same outputs exactly (the shortest text
// that reads back as the same Single), the target neuron, the squared error
// and whether the target alone has the highest output (1 or 0).
std::string_view TraceHeader();

// The digit that the glyph of a character (1 to 10) shows: 1 to 9, then 0.
int GlyphDigit(int character);

// The longest data line: 6 + 4 + 2 + 1 + 10 x 7 + 10 x 15 + 2 + 15 + 1
// characters, 26 commas and a line feed.
constexpr std::size_t kMaxTraceLineLength = 278;
using TraceLine = FixedText<kMaxTraceLineLength>;

// The data line of one presentation of the run seeded with `seed`, ending in
// a line feed.
TraceLine FormatTraceLine(std::int16_t seed, const PresentationRecord& record);

// The header, then a line per presentation, gathered in a buffer of fixed
// size and written to the device whenever the next line would not fit, so
// that a run allocates nothing for its trace.
class PresentationTrace final : public PresentationObserver {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

  explicit PresentationTrace(TraceDevice& device);

  // The seed of the run, for the lines of the presentations that follow.
  void SetSeed(std::int16_t seed) { seed_ = seed; }

  // Raises kTraceFailure when a full buffer cannot be written: the run ends
  // there rather than lose the rest.
  void OnPresentation(const PresentationRecord& record) override;
  // Writes what is buffered; false when the device failed, now or before.
  bool Flush();

 private:
  void Append(std::string_view text);

  TraceDevice& device_;
  std::array<std::uint8_t, kBufferSize> buffer_;
  std::size_t length_ = 0;
  std::int16_t seed_ = 0;
  bool failed_ = false;
};

}  // namespace digipat
