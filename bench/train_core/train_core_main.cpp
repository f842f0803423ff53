// The learning core alone as a program: seed 0's weights, the glyphs, the 1000 passes.
//
// Built once with each extended type, so that one benchmark run can time the
// learning core of the software type beside the hardware one.

#include "random/random_generator.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"
#include "seed_zero_start.hpp"
#include "trainer/trainer.hpp"
#include "waiters.hpp"

int main() {
  using namespace digipat;
  KeyEvents events;
  testing::NoWait waiter;
  LineHook hook(events, waiter);
  TrainerState state = bench::SeedZeroStart();
  RandomGenerator generator;  // the weights are filled: training draws nothing
  Trainer trainer(state, generator, hook);
  NoDisplay display;
  trainer.TrainNetwork(display);
  // A weight that depends on every presentation, so that nothing is left out.
  return state.OutputWeights.Get(1, 1) == 0.0F ? 1 : 0;
}
