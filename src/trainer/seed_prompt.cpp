// SeedPrompt: the seed question and the reseed.
#include "trainer/seed_prompt.hpp"

#include <array>
#include <variant>

#include "console/line_input.hpp"
#include "runtime/message_table.hpp"

namespace digipat {

// Asks for a number and reseeds with it: the question is written ahead of LineInput, whose single
// kInt16 item makes front() the NumberValue that seeds the generator and is returned.
std::int16_t SeedPrompt(TextOutput& output, LineEditor& editor, RandomGenerator& generator) {
  output.PutString(MessageText(kSeedQuestionText));
  constexpr std::array kItems{ValueKind::kInt16};
  const auto values = LineInput(output, editor, "", LineInputFlags{}, kItems);
  const std::int16_t seed = std::get<NumberValue>(values.front()).AsInt16();
  generator.ReseedFromInteger(seed);
  return seed;
}

}  // namespace digipat
