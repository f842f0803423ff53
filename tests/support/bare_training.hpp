// BareTraining: the trainer's arithmetic as a bare loop nest, the speed yardstick.
#pragma once

// The trainer's arithmetic as a bare loop nest: the same formulas in the same
// order over plain float arrays, each result rounded once to float when
// stored, without line hooks, subscript checks or overflow checks. It is the
// yardstick of the learning core's speed, and must give its values bit for bit.

#include <array>

#include "trainer/trainer_state.hpp"

namespace digipat::testing {

template <typename Number>
class BareTraining {
 public:
  // Takes the patterns, targets and starting weights of a prepared state.
  explicit BareTraining(const TrainerState& state) {
    for (int c = 1; c <= kGlyphCount; ++c) {
      for (int i = 1; i <= kInputCount; ++i) patterns_[c][i] = state.Patterns.Get(c, i);
      for (int j = 1; j <= kOutputCount; ++j) targets_[c][j] = state.Targets.Get(c, j);
    }
    for (int i = 1; i <= kInputCount; ++i) {
      for (int j = 1; j <= kHiddenCount; ++j) input_weights_[i][j] = state.InputWeights.Get(i, j);
    }
    for (int i = 1; i <= kHiddenCount; ++i) {
      for (int j = 1; j <= kOutputCount; ++j) {
        output_weights_[i][j] = state.OutputWeights.Get(i, j);
      }
    }
  }

  // The 1000 passes; `shown(pass, glyph, outputs)` is called where the
  // display would show a presentation's outputs (outputs[1..10]).
  template <typename Shown>
  void Train(Shown shown) {
    for (int pass = 1; pass <= kPassCount; ++pass) {
      for (int c = 1; c <= kGlyphCount; ++c) {
        Present(c);
        shown(pass, c, output_out_);
      }
    }
  }
  void Train() {
    Train([](int, int, const auto&) {});
  }

  float InputWeight(int i, int j) const { return input_weights_[i][j]; }
  float OutputWeight(int i, int j) const { return output_weights_[i][j]; }

 private:
  static float Store(Number value) { return static_cast<float>(value); }
  static Number Logistic(float sum) { return Number{1} / (Exp(Number{sum} * -1) + 1); }
  static Number ErrorTerm(float out, Number factor) {
    return (1 - Number{out}) * Number{out} * factor;
  }

  void Present(int c) {
    for (int j = 1; j <= kHiddenCount; ++j) {
      hidden_sum_[j] = 0;
      for (int m = 1; m <= kInputCount; ++m) {
        hidden_sum_[j] =
            Store(Number{patterns_[c][m]} * Number{input_weights_[m][j]} + Number{hidden_sum_[j]});
      }
      hidden_out_[j] = Store(Logistic(hidden_sum_[j]));
    }
    hidden_out_[kHiddenCount] = 1;
    for (int j = 1; j <= kOutputCount; ++j) {
      output_sum_[j] = 0;
      for (int m = 1; m <= kHiddenCount; ++m) {
        output_sum_[j] =
            Store(Number{hidden_out_[m]} * Number{output_weights_[m][j]} + Number{output_sum_[j]});
      }
      output_out_[j] = Store(Logistic(output_sum_[j]));
      const float out = output_out_[j];
      output_delta_[j] = Store(ErrorTerm(out, Number{targets_[c][j]} - Number{out}));
    }
    ChangeWeights(c);
  }

  void ChangeWeights(int c) {
    for (int i = 1; i <= kHiddenCount; ++i) {
      float back_sum = 0;
      for (int j = 1; j <= kOutputCount; ++j) {
        back_sum =
            Store(Number{output_delta_[j]} * Number{output_weights_[i][j]} + Number{back_sum});
        output_weights_[i][j] = Store(Number{output_delta_[j]} * Number{hidden_out_[i]} +
                                      Number{output_weights_[i][j]});
      }
      hidden_delta_[i] = Store(ErrorTerm(hidden_out_[i], Number{back_sum}));
    }
    for (int j = 1; j <= kHiddenCount; ++j) {
      for (int i = 1; i <= kInputCount; ++i) {
        input_weights_[i][j] = Store(Number{hidden_delta_[j]} * Number{patterns_[c][i]} +
                                     Number{input_weights_[i][j]});
      }
    }
  }

  std::array<std::array<float, kInputCount + 1>, kGlyphCount + 1> patterns_{};
  std::array<std::array<float, kOutputCount + 1>, kGlyphCount + 1> targets_{};
  std::array<std::array<float, kHiddenCount + 1>, kInputCount + 1> input_weights_{};
  std::array<std::array<float, kOutputCount + 1>, kHiddenCount + 1> output_weights_{};
  std::array<float, kHiddenCount + 1> hidden_sum_{};
  std::array<float, kHiddenCount + 1> hidden_out_{};
  std::array<float, kOutputCount + 1> output_sum_{};
  std::array<float, kOutputCount + 1> output_out_{};
  std::array<float, kOutputCount + 1> output_delta_{};
  std::array<float, kHiddenCount + 1> hidden_delta_{};
};

}  // namespace digipat::testing
