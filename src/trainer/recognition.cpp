// IsRecognised, IsHighest and TargetNeuron: which neuron a glyph is taken for, and which it is.
#include "trainer/recognition.hpp"

#include <algorithm>

namespace digipat {

bool IsHighest(const NetworkOutputs& outputs, int j) {
  const Single out = outputs[static_cast<std::size_t>(j - 1)];
  return std::all_of(outputs.begin(), outputs.end(),
                     [out](Single other) { return !(other > out); });
}

bool IsRecognised(const NetworkOutputs& outputs, int target) {
  if (target < 1 || target > kOutputCount) return false;
  const auto index = static_cast<std::size_t>(target - 1);
  for (std::size_t j = 0; j < outputs.size(); ++j) {
    if (j != index && !(outputs[j] < outputs[index])) return false;
  }
  return true;
}

int TargetNeuron(const NetworkOutputs& targets) {
  for (std::size_t j = 0; j < targets.size(); ++j) {
    if (targets[j] == 1) return static_cast<int>(j) + 1;
  }
  return 0;
}

}  // namespace digipat
