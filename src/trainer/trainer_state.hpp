// TrainerState: the trainer's arrays and variables, with checked subscripts.
#pragma once

#include <array>
#include <string>

#include "number/numeric_rules.hpp"

namespace digipat {

// A Single array indexed from 0 to its upper bounds; every access converts
// its Single subscripts and checks them against the bounds.
template <int kUpper1, int kUpper2 = -1>
class SingleArray {
 public:
  static constexpr bool kTwoDimensions = kUpper2 >= 0;

  Single& operator()(Single i) requires(!kTwoDimensions) { return cells_[Subscript(i, kUpper1)]; }
  Single& operator()(Single i, Single j) requires kTwoDimensions {
    const int row = Subscript(i, kUpper1);
    return cells_[row * (kUpper2 + 1) + Subscript(j, kUpper2)];
  }
  Single operator()(Single i) const requires(!kTwoDimensions) {
    return cells_[Subscript(i, kUpper1)];
  }
  Single operator()(Single i, Single j) const requires kTwoDimensions {
    const int row = Subscript(i, kUpper1);
    return cells_[row * (kUpper2 + 1) + Subscript(j, kUpper2)];
  }
  // Direct access by whole index, for tests and reports.
  Single Get(int i) const requires(!kTwoDimensions) { return cells_[i]; }
  Single Get(int i, int j) const requires kTwoDimensions { return cells_[i * (kUpper2 + 1) + j]; }

 private:
  static constexpr int kCells = (kUpper1 + 1) * (kTwoDimensions ? kUpper2 + 1 : 1);
  std::array<Single, kCells> cells_{};
};

constexpr int kGlyphCount = 10;
constexpr int kPixelCount = 20;
constexpr int kInputCount = 21;   // the pixels and the bias input
constexpr int kHiddenCount = 21;  // unit 21 serves as the output layer's bias
constexpr int kOutputCount = 10;
constexpr int kPassCount = 1000;

// Every array and variable of the trainer, all 0 (and the labels empty) at
// start. Nothing here allocates once the labels are loaded.
struct TrainerState {
  SingleArray<kGlyphCount, kInputCount> Patterns;
  std::array<std::string, kGlyphCount + 1> Labels;
  SingleArray<kGlyphCount, kOutputCount> Targets;
  SingleArray<kInputCount, kHiddenCount> InputWeights;
  SingleArray<kHiddenCount, kOutputCount> OutputWeights;
  SingleArray<kHiddenCount> HiddenSum;
  SingleArray<kHiddenCount> HiddenOut;
  SingleArray<kOutputCount> OutputSum;
  SingleArray<kOutputCount> OutputOut;
  SingleArray<kOutputCount> OutputDelta;
  SingleArray<kHiddenCount> HiddenDelta;
  Single PassNumber = 0;
  Single CharacterNumber = 0;
  Single BackSum = 0;
  Single LabelDigit = 0;
  // The general loop counters.
  Single I = 0;
  Single J = 0;
  Single M = 0;
};

}  // namespace digipat
