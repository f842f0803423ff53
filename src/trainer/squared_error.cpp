// SquaredError and AddToPassError: a presentation's error and a pass's sum of them.
#include "trainer/squared_error.hpp"

namespace digipat {

Single SquaredError(const NetworkOutputs& outputs, const NetworkOutputs& targets) {
  Single error = 0;
  for (std::size_t j = 0; j < outputs.size(); ++j) {
    const Extended difference = Extended{targets[j]} - Extended{outputs[j]};
    error = StoreSingle(difference * difference + error);
  }
  return error;
}

Single AddToPassError(Single pass_error, Single error) {
  return StoreSingle(Extended{error} + pass_error);
}

}  // namespace digipat
