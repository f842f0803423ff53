// SeedPrompt: the seed question and the reseed.
#pragma once

#include <cstdint>

#include "console/line_editor.hpp"
#include "console/text_output.hpp"
#include "random/random_generator.hpp"

namespace digipat {

// Asks for the random seed ("Random-number seed (-32768 to 32767)? ") until an
// acceptable 16-bit integer is typed, then reseeds the generator with it once.
// The question is written once; a repeat writes only "? " again. Returns the seed.
std::int16_t SeedPrompt(TextOutput& output, LineEditor& editor, RandomGenerator& generator);

}  // namespace digipat
