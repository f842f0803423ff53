// PresentationTrace: one CSV line per presentation, buffered, for a trace file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "print/fixed_text.hpp"
#include "trainer/line_buffer.hpp"
#include "trainer/presentation_observer.hpp"

namespace digipat {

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
  explicit PresentationTrace(TraceDevice& device);

  // The seed of the run, for the lines of the presentations that follow.
  void SetSeed(std::int16_t seed) { seed_ = seed; }

  // Raises kTraceFailure when a full buffer cannot be written: the run ends
  // there rather than lose the rest.
  void OnPresentation(const PresentationRecord& record) override;
  // Writes what is buffered; false when the device failed, now or before.
  bool Flush() { return lines_.Flush(); }

 private:
  LineBuffer lines_;
  std::int16_t seed_ = 0;
};

}  // namespace digipat
