// The trainer's state of seed 0 just before training, shared by the benchmarks.
#pragma once

#include "trainer/trainer_state.hpp"

namespace digipat::bench {

// The weights filled from seed 0 and the glyphs loaded, made once.
const TrainerState& SeedZeroStart();

}  // namespace digipat::bench
