// WeightRows: the network's 651 weights as CSV rows, at the start and after the last completed
// pass.
#include "trainer/weight_rows.hpp"

#include <array>
#include <charconv>
#include <cstddef>

#include "print/shortest_text.hpp"
#include "runtime/run_error.hpp"

namespace digipat {
namespace {

constexpr std::string_view kHeader = "pass,layer,from,to,weight\n";

// The header and two sets fit the buffer, so that no set waits on a write
// halfway and the rows of the end are written by Finish alone.
static_assert(kHeader.size() + std::size_t{2} * kWeightCount * kMaxWeightRowLength <=
              LineBuffer::kBufferSize);

void AppendCount(WeightRow& row, int value) {
  std::array<char, 12> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc())
    row.Append(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
  row.Append(',');
}

}  // namespace

std::string_view WeightsHeader() { return kHeader; }

WeightRow FormatWeightRow(int pass, WeightLayer layer, int from, int to, Single weight) {
  WeightRow row;
  AppendCount(row, pass);
  row.Append(layer == WeightLayer::kInput ? "input," : "output,");
  AppendCount(row, from);
  AppendCount(row, to);
  row.Append(ShortestText(weight).View());
  row.Append('\n');
  return row;
}

WeightRows::WeightRows(TraceDevice& device) : lines_(device) { lines_.Add(kHeader); }

void WeightRows::WriteStart(const TrainerState& state) {
  AddSet(0, state.InputWeights, state.OutputWeights);
  if (!lines_.Flush()) RaiseRunError(kTraceFailure);
}

void WeightRows::OnPassCompleted(const TrainerState& state) {
  last_input_ = state.InputWeights;
  last_output_ = state.OutputWeights;
  ++last_pass_;
}

bool WeightRows::Finish() {
  if (!finished_ && last_pass_ > 0) AddSet(last_pass_, last_input_, last_output_);
  finished_ = true;
  return lines_.Flush();
}

void WeightRows::AddSet(int pass, const decltype(TrainerState::InputWeights)& input,
                        const decltype(TrainerState::OutputWeights)& output) {
  for (int from = 1; from <= kInputCount; ++from) {
    for (int to = 1; to <= kHiddenCount; ++to) {
      lines_.Add(FormatWeightRow(pass, WeightLayer::kInput, from, to, input.Get(from, to)).View());
    }
  }
  for (int from = 1; from <= kHiddenCount; ++from) {
    for (int to = 1; to <= kOutputCount; ++to) {
      lines_.Add(
          FormatWeightRow(pass, WeightLayer::kOutput, from, to, output.Get(from, to)).View());
    }
  }
}

}  // namespace digipat
