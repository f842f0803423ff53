// The learning core alone as a program: seed 0's weights, the glyphs, the 1000 passes.
//
// Built once with each extended type, so that one benchmark run can time the
// learning core of the software type beside the hardware one.

#include "random/random_generator.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"
#include "trainer/trainer.hpp"
#include "trainer/training_set.hpp"
#include "waiters.hpp"

int main() {
  using namespace digipat;
  KeyEvents events;
  testing::NoWait waiter;
  LineHook hook(events, waiter);
  TrainerState state;
  RandomGenerator generator;
  generator.ReseedFromInteger(0);
  Trainer trainer(state, generator, hook);
  trainer.FillWeights();
  DataReader reader(TrainingData());
  trainer.LoadTrainingSet(reader);
  NoDisplay display;
  trainer.TrainNetwork(display);
  // A weight that depends on every presentation, so that nothing is left out.
  return state.OutputWeights.Get(1, 1) == 0.0F ? 1 : 0;
}
