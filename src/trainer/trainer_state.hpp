// TrainerState: the trainer's arrays and variables, with checked subscripts.
#pragma once

#include <array>
#include <string>

#include "number/numeric_rules.hpp"

namespace digipat {

// The value of a counting loop's counter while the body runs: a whole number
// from 1 to kLast. A subscript made of it needs no conversion, and no check
// once kLast is known to fit the dimension.
template <int kLast>
class CounterValue {
 public:
  static_assert(kLast >= 1);
  constexpr explicit CounterValue(int value) : value_(value) {}
  constexpr int Whole() const { return value_; }

 private:
  int value_;
};

// A subscript of a dimension 0..kUpper: a Single is rounded to the nearest
// integer, ties to even, and checked by Subscript ("Overflow" outside 16 bits,
// "Subscript out of range" outside the dimension); a whole number (a constant
// subscript) as the Single it stands for; a counter is in range by its loop's
// bounds.
template <int kUpper>
int SubscriptOf(Single value) {
  return Subscript(value, kUpper);
}
template <int kUpper>
int SubscriptOf(int value) {
  return Subscript(static_cast<Single>(value), kUpper);
}
template <int kUpper, int kLast>
constexpr int SubscriptOf(CounterValue<kLast> counter) {
  static_assert(kLast <= kUpper, "the loop runs beyond the dimension: subscript with the Single");
  return counter.Whole();
}

// A Single array indexed from 0 to its upper bounds.
template <int kUpper1, int kUpper2 = -1>
class SingleArray {
 public:
  static constexpr bool kTwoDimensions = kUpper2 >= 0;

  template <typename Index>
  Single& operator()(Index i) requires(!kTwoDimensions) {
    return cells_[SubscriptOf<kUpper1>(i)];
  }
  template <typename Index1, typename Index2>
  Single& operator()(Index1 i, Index2 j) requires kTwoDimensions {
    const int row = SubscriptOf<kUpper1>(i);
    return cells_[row * (kUpper2 + 1) + SubscriptOf<kUpper2>(j)];
  }
  template <typename Index>
  Single operator()(Index i) const requires(!kTwoDimensions) {
    return cells_[SubscriptOf<kUpper1>(i)];
  }
  template <typename Index1, typename Index2>
  Single operator()(Index1 i, Index2 j) const requires kTwoDimensions {
    const int row = SubscriptOf<kUpper1>(i);
    return cells_[row * (kUpper2 + 1) + SubscriptOf<kUpper2>(j)];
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
