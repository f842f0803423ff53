// PassTally: a pass's error and its count of recognised glyphs, summed presentation by
// presentation.
#include "trainer/pass_tally.hpp"

#include "trainer/squared_error.hpp"

namespace digipat {

std::optional<PassScore> PassTally::Add(const PresentationRecord& record) {
  const bool first = record.character == 1;
  error_ = first ? record.squared_error : AddToPassError(error_, record.squared_error);
  recognised_ = (first ? 0 : recognised_) + (record.recognised ? 1 : 0);
  if (record.character != kGlyphCount) return std::nullopt;
  return PassScore{.pass = record.pass, .error = error_, .recognised = recognised_};
}

}  // namespace digipat
