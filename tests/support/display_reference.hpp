// The seed-0 display reference and the rows and stream built from it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "reference_data.hpp"

namespace digipat::testing {

// One presentation of the seed-0 run as the display shows it.
struct DisplayedPresentation {
  int pass = 0;
  int glyph = 0;
  std::vector<std::string> fields;  // the ten ".####" field texts
};

inline std::vector<DisplayedPresentation> LoadDisplayReference() {
  std::vector<DisplayedPresentation> presentations;
  for (const std::string& line : ReferenceDataLines("seed0-display.txt")) {
    std::istringstream items(line);
    DisplayedPresentation p;
    items >> p.pass >> p.glyph;
    for (std::string field; items >> field;) p.fields.push_back(field);
    presentations.push_back(p);
  }
  return presentations;
}

// The free-format text of a whole number with its trailing blank: " 7 ".
inline std::string NumberItem(int n) { return " " + std::to_string(n) + " "; }

// A neuron row as the screen shows it: the field is followed by blanks up to
// column 29, and "target = " starts in column 30 (over the field's seventh
// character for unit 10).
inline std::string NeuronRow(int unit, const std::string& field, bool target) {
  std::string row = "Neuron # " + NumberItem(unit) + " actual = " + field;
  row.resize(29, ' ');
  row += "target = " + NumberItem(target ? 1 : 0);
  return row;
}

// The same line as the redirected stream has it: the cursor move writes
// nothing, so "target = " follows the field directly.
inline std::string NeuronStreamLine(int unit, const std::string& field, bool target) {
  return "Neuron # " + NumberItem(unit) + " actual = " + field +
         "target = " + NumberItem(target ? 1 : 0);
}

inline std::string PassLine(int pass, int glyph) {
  std::string line = "Pass number " + NumberItem(pass);
  line.resize(28, ' ');  // the comma moves to the zone at column 29
  return line + "Character number " + NumberItem(glyph);
}

// The whole redirected output of the seed-0 run: the answered prompt, then
// every display as the byte stream has it.
inline std::string SeedZeroStream() {
  std::string stream = "Random-number seed (-32768 to 32767)? 0\r\n";
  for (const auto& p : LoadDisplayReference()) {
    for (int unit = 1; unit <= 10; ++unit) {
      stream += NeuronStreamLine(unit, p.fields[unit - 1], unit == p.glyph) + "\r\n";
    }
    stream += "\r\n" + PassLine(p.pass, p.glyph) + "\r\n";
  }
  return stream;
}

inline std::string Padded(std::string row, std::size_t width = 80) {
  row.resize(width, ' ');
  return row;
}

}  // namespace digipat::testing
