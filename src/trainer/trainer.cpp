// Trainer: FillWeights, LoadTrainingSet, TrainNetwork and the display points.
#include "trainer/trainer.hpp"

#include <utility>

#include "runtime/run_error.hpp"

namespace digipat {
namespace {

// The starting weight r * 2.5 - 1.25 of a fresh draw r.
Extended StartWeight(Single r) { return Extended{r} * 2.5 - 1.25; }

// 1 / (exp(sum * -1) + 1): the logistic output of a net input.
Extended Logistic(Single sum) { return Extended{1} / (ExpExtended(Extended{sum} * -1) + 1); }

// (1 - out) * out * factor, the first product formed first.
Extended ErrorTerm(Single out, Extended factor) {
  return (1 - Extended{out}) * Extended{out} * factor;
}

}  // namespace

// A counting loop from 1 to `last`: the opening line runs once, the closing
// line after every run of the body; the counter ends at last + 1.
template <typename Body>
void Trainer::CountingLoop(Single& counter, std::uint16_t open_line, int last,
                           std::uint16_t close_line, Body body) {
  hook_(open_line);
  counter = StoreSingle(1);
  if (Extended{counter} > last) return;
  do {
    body();
    hook_(close_line);
    counter = NextCount(counter);
  } while (Extended{counter} <= last);
}

void Trainer::FillWeights() {
  CountingLoop(s_.I, 400, kInputCount, 440, [this] {
    CountingLoop(s_.J, 410, kHiddenCount, 430, [this] {
      hook_(420);
      const Extended value = StartWeight(generator_.NextRandom());
      s_.InputWeights(s_.I, s_.J) = StoreSingle(value);
    });
  });
  CountingLoop(s_.I, 500, kHiddenCount, 540, [this] {
    CountingLoop(s_.J, 510, kOutputCount, 530, [this] {
      hook_(520);
      const Extended value = StartWeight(generator_.NextRandom());
      s_.OutputWeights(s_.I, s_.J) = StoreSingle(value);
    });
  });
}

void Trainer::LoadTrainingSet(DataReader& reader) {
  CountingLoop(s_.I, 700, kGlyphCount, 790, [this, &reader] { LoadGlyph(reader); });
}

void Trainer::LoadGlyph(DataReader& reader) {
  CountingLoop(s_.J, 750, kPixelCount, 775, [this, &reader] {
    hook_(760);
    Single& pixel = s_.Patterns(s_.I, s_.J);  // the place is found before the read
    pixel = reader.ReadSingle();
  });
  hook_(780);
  std::string& label = s_.Labels[Subscript(s_.I, kGlyphCount)];
  label = reader.ReadString();
  CountingLoop(s_.J, 782, kOutputCount, 784, [this] {
    hook_(783);
    s_.Targets(s_.I, s_.J) = StoreSingle(0);
  });
  ApplyLabelRule();
  hook_(788);
  s_.Patterns(s_.I, Single{21}) = StoreSingle(1);
}

void Trainer::ApplyLabelRule() {
  hook_(785);
  const std::string& label = s_.Labels[Subscript(s_.I, kGlyphCount)];
  if (label.empty()) RaiseRunError(kIllegalFunctionCall);
  const auto code = static_cast<std::int16_t>(static_cast<unsigned char>(label.front()));
  s_.LabelDigit = StoreSingle(SubtractInt16(code, 48));
  hook_(786);
  if (s_.LabelDigit == 0.0F) {
    s_.Targets(s_.I, Single{10}) = StoreSingle(1);
  } else {
    s_.Targets(s_.I, s_.LabelDigit) = StoreSingle(1);
  }
}

void Trainer::TrainNetwork(DisplayPoints& display) {
  CountingLoop(s_.PassNumber, 900, kPassCount, 3700, [this, &display] {
    CountingLoop(s_.CharacterNumber, 1000, kGlyphCount, 3600,
                 [this, &display] { Presentation(display); });
  });
}

void Trainer::Presentation(DisplayPoints& display) {
  HiddenLayer();
  hook_(1480);
  display.ClearForPresentation();
  OutputLayer(display);
  hook_(1850);
  display.ShowPassLine(s_);
  ChangeOutputWeights();
  ChangeInputWeights();
}

void Trainer::HiddenLayer() {
  CountingLoop(s_.J, 1100, kHiddenCount, 1400, [this] {
    hook_(1125);
    s_.HiddenSum(s_.J) = StoreSingle(0);
    CountingLoop(s_.M, 1150, kInputCount, 1300, [this] {
      hook_(1200);
      const Extended pixel = s_.Patterns(s_.CharacterNumber, s_.M);
      const Extended weight = s_.InputWeights(s_.M, s_.J);
      const Extended sum = s_.HiddenSum(s_.J);
      const Extended value = pixel * weight + sum;
      s_.HiddenSum(s_.J) = StoreSingle(value);
    });
    hook_(1350);
    const Extended value = Logistic(s_.HiddenSum(s_.J));
    s_.HiddenOut(s_.J) = StoreSingle(value);
  });
  hook_(1450);
  s_.HiddenOut(Single{21}) = StoreSingle(1);
}

void Trainer::OutputLayer(DisplayPoints& display) {
  CountingLoop(s_.J, 1500, kOutputCount, 1800, [this, &display] {
    hook_(1525);
    s_.OutputSum(s_.J) = StoreSingle(0);
    CountingLoop(s_.M, 1550, kHiddenCount, 1700, [this] {
      hook_(1600);
      const Extended out = s_.HiddenOut(s_.M);
      const Extended weight = s_.OutputWeights(s_.M, s_.J);
      const Extended sum = s_.OutputSum(s_.J);
      const Extended value = out * weight + sum;
      s_.OutputSum(s_.J) = StoreSingle(value);
    });
    hook_(1750);
    const Extended value = Logistic(s_.OutputSum(s_.J));
    s_.OutputOut(s_.J) = StoreSingle(value);
    hook_(1775);
    const Single out = s_.OutputOut(s_.J);
    const Extended target = s_.Targets(s_.CharacterNumber, s_.J);
    const Extended delta = ErrorTerm(out, target - Extended{out});
    s_.OutputDelta(s_.J) = StoreSingle(delta);
    hook_(1780);
    display.SaveCursorRow();
    hook_(1785);
    display.ShowNeuronLine(s_);
  });
}

void Trainer::ChangeOutputWeights() {
  CountingLoop(s_.I, 2110, kHiddenCount, 3000, [this] {
    hook_(2550);
    s_.BackSum = StoreSingle(0);
    CountingLoop(s_.J, 2600, kOutputCount, 2850, [this] {
      hook_(2700);
      const Extended delta = s_.OutputDelta(s_.J);
      const Extended weight = s_.OutputWeights(s_.I, s_.J);
      s_.BackSum = StoreSingle(delta * weight + Extended{s_.BackSum});
      hook_(2800);
      const Extended term = s_.OutputDelta(s_.J);
      const Extended out = s_.HiddenOut(s_.I);
      const Extended old_weight = s_.OutputWeights(s_.I, s_.J);
      s_.OutputWeights(s_.I, s_.J) = StoreSingle(term * out + old_weight);
    });
    hook_(2900);
    const Extended value = ErrorTerm(s_.HiddenOut(s_.I), s_.BackSum);
    s_.HiddenDelta(s_.I) = StoreSingle(value);
  });
}

void Trainer::ChangeInputWeights() {
  CountingLoop(s_.J, 3100, kHiddenCount, 3500, [this] {
    CountingLoop(s_.I, 3200, kInputCount, 3400, [this] {
      hook_(3300);
      const Extended delta = s_.HiddenDelta(s_.J);
      const Extended pixel = s_.Patterns(s_.CharacterNumber, s_.I);
      const Extended weight = s_.InputWeights(s_.I, s_.J);
      s_.InputWeights(s_.I, s_.J) = StoreSingle(delta * pixel + weight);
    });
  });
}

}  // namespace digipat
