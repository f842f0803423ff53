// WeightRows: the network's 651 weights as CSV rows, at the start and after the last completed
// pass.
#pragma once

#include <cstddef>
#include <string_view>

#include "number/numeric_rules.hpp"
#include "print/fixed_text.hpp"
#include "trainer/line_buffer.hpp"
#include "trainer/presentation_observer.hpp"
#include "trainer/trainer_state.hpp"

namespace digipat {

// The header line of the weights: the pass after which the weight stood (0
// for the start, before the first presentation), the layer ("input" for
// InputWeights(from, to), "output" for OutputWeights(from, to)), the 1-based
// indices and the weight exactly (the shortest text that reads back as the
// same Single).
std::string_view WeightsHeader();

// Rows per set of weights: 21 x 21 into the hidden units, 21 x 10 into the outputs.
constexpr int kWeightCount = kInputCount * kHiddenCount + kHiddenCount * kOutputCount;
static_assert(kWeightCount == 651);

// The longest row: "1000,output,21,10," and a 15-character weight, then a line feed.
constexpr std::size_t kMaxWeightRowLength = 34;
using WeightRow = FixedText<kMaxWeightRowLength>;

enum class WeightLayer : unsigned char { kInput, kOutput };

// One row, ending in a line feed.
WeightRow FormatWeightRow(int pass, WeightLayer layer, int from, int to, Single weight);

// The header, the start weights as pass 0, and, when the run ends, the
// weights after the last pass it completed (none when it completed none).
// Each set is written in one fixed order: the input layer from by from, each
// from's 21 to in turn, then the output layer likewise with its 10 to: the
// order in which the weights are filled. Nothing is allocated per pass: the
// last completed pass's weights are kept in arrays of fixed size.
class WeightRows final : public PresentationObserver {
 public:
  explicit WeightRows(TraceDevice& device);

  // The weights as filled, before the first presentation: written out at
  // once. Raises kTraceFailure when they cannot be.
  void WriteStart(const TrainerState& state);
  void OnPresentation(const PresentationRecord& /*record*/) override {}
  void OnPassCompleted(const TrainerState& state) override;
  // Writes the last completed pass's rows (the first call only) and all that
  // is buffered; false when the device failed, now or before.
  bool Finish();

 private:
  void AddSet(int pass, const decltype(TrainerState::InputWeights)& input,
              const decltype(TrainerState::OutputWeights)& output);

  LineBuffer lines_;
  decltype(TrainerState::InputWeights) last_input_;
  decltype(TrainerState::OutputWeights) last_output_;
  int last_pass_ = 0;  // 0: no pass completed yet
  bool finished_ = false;
};

}  // namespace digipat
