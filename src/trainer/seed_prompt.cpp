// SeedPrompt: the seed question and the reseed.
#include "trainer/seed_prompt.hpp"

#include <array>
#include <variant>

#include "console/line_input.hpp"
#include "runtime/message_table.hpp"

namespace digipat {

void SeedPrompt(TextOutput& output, LineEditor& editor, RandomGenerator& generator) {
  output.PutString(MessageText(kSeedQuestionText));
  constexpr std::array kItems{ValueKind::kInt16};
  // The question is written before this call, so input that is refused repeats only inside
  // LineInput. The one requested item is the integer that front() reads below.
  const auto values = LineInput(output, editor, "", LineInputFlags{}, kItems);
  generator.ReseedFromInteger(std::get<NumberValue>(values.front()).AsInt16());
}

}  // namespace digipat
