// PassTally: a pass's error and its count of recognised glyphs, summed presentation by
// presentation.
#pragma once

#include <optional>

#include "trainer/presentation_record.hpp"

namespace digipat {

// What one complete pass scored.
struct PassScore {
  int pass = 0;
  Single error = 0;    // the presentations' squared errors, summed as AddToPassError does
  int recognised = 0;  // of the kGlyphCount glyphs
};

// Sums the presentations of each pass, from its first glyph to its last, for
// the terminal's teaching view and the page's panel alike.
class PassTally {
 public:
  // Adds one presentation; gives the pass's score when it was the last glyph
  // of its pass.
  std::optional<PassScore> Add(const PresentationRecord& record);

 private:
  Single error_ = 0;
  int recognised_ = 0;
};

}  // namespace digipat
