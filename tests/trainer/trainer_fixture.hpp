// TrainerFixture, a trainer ready to run; LineRecorder, the lines it passes; its presentations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "random/random_generator.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"
#include "trainer/observed_display.hpp"
#include "trainer/presentation_observer.hpp"
#include "trainer/presentation_record.hpp"
#include "trainer/trainer.hpp"
#include "trainer/training_set.hpp"
#include "waiters.hpp"

namespace digipat::testing {

// A trainer with its own state, generator and line hook.
struct TrainerFixture {
  explicit TrainerFixture(std::int16_t seed = 0) { generator.ReseedFromInteger(seed); }

  // The weights filled and the built-in training set loaded, ready to train.
  void Prepare() {
    trainer.FillWeights();
    DataReader reader(TrainingData());
    trainer.LoadTrainingSet(reader);
  }

  KeyEvents events;
  NoWait waiter;
  LineHook hook{events, waiter};
  TrainerState state;
  RandomGenerator generator;
  Trainer trainer{state, generator, hook};
};

// Records every line the hook runs.
class LineRecorder final : public LineTraceSink {
 public:
  void TraceLine(std::uint16_t line) override { lines.push_back(line); }
  std::vector<std::uint16_t> lines;
};

// Calls `check` with every presentation of a seed-0 run and the state as it
// stands at display point 3.
template <typename Check>
void EveryPresentation(TrainerFixture& f, Check check) {
  struct Observer final : PresentationObserver {
    explicit Observer(Check& c) : check(c) {}
    void OnPresentation(const PresentationRecord& record) override { check(record); }
    Check& check;
  } observer(check);
  PresentationObserver* observers[] = {&observer};
  NoDisplay none;
  ObservedDisplay display(none, observers);
  f.Prepare();
  f.trainer.TrainNetwork(display);
}

// A presentation's record made by hand: its pass, glyph, squared error and recognition.
inline PresentationRecord Presented(int pass, int character, Single error, bool recognised) {
  PresentationRecord record;
  record.pass = pass;
  record.character = character;
  record.squared_error = error;
  record.recognised = recognised;
  return record;
}

}  // namespace digipat::testing
