// The lines a run must pass, built from the program's line table and its loop counts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "trainer/program_lines.hpp"

namespace digipat::testing {

// The table's executable lines from `first` to `last`, in source order.
inline std::vector<std::uint16_t> ExecutableLines(std::uint16_t first = 0,
                                                  std::uint16_t last = 0xFFFF) {
  std::vector<std::uint16_t> lines;
  for (const SourceLine& line : kSourceLines) {
    if (line.Executable() && line.number >= first && line.number <= last) {
      lines.push_back(line.number);
    }
  }
  return lines;
}

// A counting loop of the program: its opening line, its closing line and how
// often its body runs.
struct ProgramLoop {
  std::uint16_t open;
  std::uint16_t close;
  int count;
};

namespace line_sequence_detail {

inline void Append(std::span<const std::uint16_t> lines, std::span<const ProgramLoop> loops,
                   std::vector<std::uint16_t>& out) {
  for (std::size_t n = 0; n < lines.size(); ++n) {
    out.push_back(lines[n]);
    const auto loop = std::find_if(loops.begin(), loops.end(),
                                   [&](const ProgramLoop& l) { return l.open == lines[n]; });
    if (loop == loops.end()) continue;
    const auto close =
        std::find(lines.begin() + static_cast<std::ptrdiff_t>(n), lines.end(), loop->close);
    const auto body = lines.subspan(n + 1, static_cast<std::size_t>(close - lines.begin()) - n - 1);
    for (int k = 0; k < loop->count; ++k) {
      Append(body, loops, out);
      out.push_back(loop->close);
    }
    n = static_cast<std::size_t>(close - lines.begin());
  }
}

}  // namespace line_sequence_detail

// The lines a straight run through `lines` (in source order) passes when each
// loop of `loops` runs its opening line once, then its body (the lines between
// its opening and closing lines) `count` times, each time followed by its
// closing line.
inline std::vector<std::uint16_t> ExpandLoops(std::span<const std::uint16_t> lines,
                                              std::span<const ProgramLoop> loops) {
  std::vector<std::uint16_t> out;
  line_sequence_detail::Append(lines, loops, out);
  return out;
}

// Where `actual` first departs from `expected`, with the lines before it;
// empty when they are equal.
inline std::string FirstDifference(std::span<const std::uint16_t> actual,
                                   std::span<const std::uint16_t> expected) {
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  if (a == actual.end() && e == expected.end()) return "";
  const auto at = static_cast<std::size_t>(a - actual.begin());
  std::ostringstream text;
  text << "at line start " << at << ": ";
  text << (a == actual.end() ? std::string("nothing") : std::to_string(*a)) << " ran, ";
  text << (e == expected.end() ? std::string("nothing") : std::to_string(*e)) << " expected;";
  text << " the starts before:";
  for (std::size_t n = at < 5 ? 0 : at - 5; n < at; ++n) text << ' ' << actual[n];
  return text.str();
}

}  // namespace digipat::testing
