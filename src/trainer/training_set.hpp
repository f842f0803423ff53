// The 60 built-in data lines and the DataReader.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "number/numeric_rules.hpp"

namespace digipat {

// The 60 built-in data lines: five pixel rows and a label line per glyph,
// exactly as stored (the trailing blanks of the first glyph included).
std::span<const std::string_view> TrainingData();

// Reads the items of a data text in order. Its one piece of state is a
// cursor that only moves forward.
class DataReader {
 public:
  explicit DataReader(std::span<const std::string_view> lines) : lines_(lines) {}

  // The next item as a number, converted to Single ("Overflow" beyond the
  // range; an empty item reads as 0).
  Single ReadSingle();
  // The next item as text (quoted, or up to a comma with trailing blanks
  // removed).
  std::string ReadString();

  bool AtEnd() const { return line_ >= lines_.size(); }

 private:
  void SkipBlanks();
  void BeginItem();
  void EndItem();
  std::string_view Line() const { return lines_[line_]; }

  std::span<const std::string_view> lines_;
  std::size_t line_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace digipat
