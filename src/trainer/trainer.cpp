// Trainer: FillWeights, LoadTrainingSet, TrainNetwork and the display points.
#include "trainer/trainer.hpp"

#include <utility>

#include "number/fast_stores.hpp"
#include "runtime/run_error.hpp"

namespace digipat {
namespace {

using Glyph = CounterValue<kGlyphCount>;

// The starting weight r * 2.5 - 1.25 of a fresh draw r.
Extended StartWeight(Single r) { return Extended{r} * 2.5 - 1.25; }

// A counting loop from 1 to kLast: the opening line runs once, the closing
// line after every run of the body; the counter ends at kLast + 1. No body of
// the trainer assigns its own loop's counter, so the counter holds the whole
// numbers 1, 2, ... in turn: they are stored for every reader of the variable
// and handed to the body as a CounterValue, which needs no subscript check.
template <int kLast, typename Body>
void CountingLoop(ProgramLineStart line, Single& counter, ProgramLine open_line,
                  ProgramLine close_line, Body body) {
  line(open_line);
  counter = 1;
  for (int value = 1; value <= kLast; ++value) {
    body(CounterValue<kLast>(value));
    line(close_line);
    counter = static_cast<Single>(value + 1);
  }
}

// The steps of one presentation of glyph c. The state, the line hook and the
// glyph are passed in, and the loops' bodies take them by reference, so that
// they stay in registers from line to line. Each step stays a function of its
// own: the compiler then places the registers for one loop nest at a time,
// which keeps the software extended type's arithmetic out of memory.

[[gnu::noinline]] void HiddenLayer(TrainerState& s, ProgramLineStart line, Glyph c) {
  CountingLoop<kHiddenCount>(line, s.J, 1100, 1400, [&](auto j) {
    line(1125);
    // HiddenSum(J) is read back from a copy of what line 1200 stored last: the
    // same value, without the trip through memory that the hook would force.
    Single sum = s.HiddenSum(j) = StoreSingle(0);
    CountingLoop<kInputCount>(line, s.M, 1150, 1300, [&](auto m) {
      line(1200);
      s.HiddenSum(j) = sum = StoreMultiplyAdd(s.Patterns(c, m), s.InputWeights(m, j), sum);
    });
    line(1350);
    s.HiddenOut(j) = StoreLogistic(s.HiddenSum(j));
  });
  line(1450);
  s.HiddenOut(Single{21}) = StoreSingle(1);
}

[[gnu::noinline]] void OutputLayer(TrainerState& s, ProgramLineStart line, DisplayPoints& display,
                                   Glyph c) {
  CountingLoop<kOutputCount>(line, s.J, 1500, 1800, [&](auto j) {
    line(1525);
    Single sum = s.OutputSum(j) = StoreSingle(0);  // read back as in the hidden layer
    CountingLoop<kHiddenCount>(line, s.M, 1550, 1700, [&](auto m) {
      line(1600);
      s.OutputSum(j) = sum = StoreMultiplyAdd(s.HiddenOut(m), s.OutputWeights(m, j), sum);
    });
    line(1750);
    s.OutputOut(j) = StoreLogistic(s.OutputSum(j));
    line(1775);
    s.OutputDelta(j) = StoreTargetErrorTerm(s.OutputOut(j), s.Targets(c, j));
    line(1780);
    display.SaveCursorRow();
    line(1785);
    display.ShowNeuronLine(s);
  });
}

// Lines 2110 to 3000: one loop over the hidden units changes their output
// weights and gives their error terms, HiddenDelta, from BackSum, the sum over
// the output weights as they stood before the change.
[[gnu::noinline]] void ChangeOutputWeightsAndHiddenDeltas(TrainerState& s, ProgramLineStart line) {
  CountingLoop<kHiddenCount>(line, s.I, 2110, 3000, [&](auto i) {
    line(2550);
    Single back_sum = s.BackSum = StoreSingle(0);  // read back as in the hidden layer
    CountingLoop<kOutputCount>(line, s.J, 2600, 2850, [&](auto j) {
      line(2700);
      s.BackSum = back_sum = StoreMultiplyAdd(s.OutputDelta(j), s.OutputWeights(i, j), back_sum);
      line(2800);
      s.OutputWeights(i, j) =
          StoreMultiplyAdd(s.OutputDelta(j), s.HiddenOut(i), s.OutputWeights(i, j));
    });
    line(2900);
    s.HiddenDelta(i) = StoreErrorTerm(s.HiddenOut(i), s.BackSum);
  });
}

[[gnu::noinline]] void ChangeInputWeights(TrainerState& s, ProgramLineStart line, Glyph c) {
  CountingLoop<kHiddenCount>(line, s.J, 3100, 3500, [&](auto j) {
    CountingLoop<kInputCount>(line, s.I, 3200, 3400, [&](auto i) {
      line(3300);
      s.InputWeights(i, j) =
          StoreMultiplyAdd(s.HiddenDelta(j), s.Patterns(c, i), s.InputWeights(i, j));
    });
  });
}

// Lines 1100 to 3500.
void Presentation(TrainerState& s, ProgramLineStart line, DisplayPoints& display, Glyph c) {
  HiddenLayer(s, line, c);
  line(kPresentationClearLine);
  display.ClearForPresentation();
  OutputLayer(s, line, display, c);
  line(1850);
  display.ShowPassLine(s);
  ChangeOutputWeightsAndHiddenDeltas(s, line);
  ChangeInputWeights(s, line, c);
}

}  // namespace

void Trainer::FillWeights() {
  const ProgramLineStart line(hook_);
  CountingLoop<kInputCount>(line, state_.I, 400, 440, [&](auto i) {
    CountingLoop<kHiddenCount>(line, state_.J, 410, 430, [&](auto j) {
      line(420);
      const Extended value = StartWeight(generator_.NextRandom());
      state_.InputWeights(i, j) = StoreSingle(value);
    });
  });
  CountingLoop<kHiddenCount>(line, state_.I, 500, 540, [&](auto i) {
    CountingLoop<kOutputCount>(line, state_.J, 510, 530, [&](auto j) {
      line(520);
      const Extended value = StartWeight(generator_.NextRandom());
      state_.OutputWeights(i, j) = StoreSingle(value);
    });
  });
}

void Trainer::LoadTrainingSet(DataReader& reader) {
  const ProgramLineStart line(hook_);
  CountingLoop<kGlyphCount>(line, state_.I, 700, 790, [&](auto) { LoadGlyph(line, reader); });
}

void Trainer::LoadGlyph(ProgramLineStart line, DataReader& reader) {
  CountingLoop<kPixelCount>(line, state_.J, 750, 775, [&](auto) {
    line(760);
    Single& pixel = state_.Patterns(state_.I, state_.J);  // the place is found before the read
    pixel = reader.ReadSingle();
  });
  line(780);
  std::string& label = state_.Labels[Subscript(state_.I, kGlyphCount)];
  label = reader.ReadString();
  CountingLoop<kOutputCount>(line, state_.J, 782, 784, [&](auto j) {
    line(783);
    state_.Targets(state_.I, j) = StoreSingle(0);
  });
  ApplyLabelRule(line);
  line(788);
  state_.Patterns(state_.I, Single{21}) = StoreSingle(1);
}

void Trainer::ApplyLabelRule(ProgramLineStart line) {
  line(785);
  const std::string& label = state_.Labels[Subscript(state_.I, kGlyphCount)];
  if (label.empty()) RaiseRunError(kIllegalFunctionCall);
  const auto code = static_cast<std::int16_t>(static_cast<unsigned char>(label.front()));
  state_.LabelDigit = StoreSingle(SubtractInt16(code, 48));
  line(786);
  if (state_.LabelDigit == 0.0F) {
    state_.Targets(state_.I, Single{10}) = StoreSingle(1);
  } else {
    state_.Targets(state_.I, state_.LabelDigit) = StoreSingle(1);
  }
}

void Trainer::TrainNetwork(DisplayPoints& display) {
  const ProgramLineStart line(hook_);
  TrainerState& s = state_;
  CountingLoop<kPassCount>(line, s.PassNumber, 900, 3700, [&](auto) {
    CountingLoop<kGlyphCount>(line, s.CharacterNumber, 1000, 3600,
                              [&](Glyph c) { Presentation(s, line, display, c); });
    display.PassCompleted(s);
  });
}

}  // namespace digipat
