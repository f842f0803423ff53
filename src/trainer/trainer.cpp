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

// A counting loop from 1 to kLast: the opening line runs once, the closing
// line after every run of the body; the counter ends at kLast + 1. No body of
// the trainer assigns its own loop's counter, so the counter holds the whole
// numbers 1, 2, ... in turn: they are stored for every reader of the variable
// and handed to the body as a CounterValue, which needs no subscript check.
template <int kLast, typename Body>
void Trainer::CountingLoop(Single& counter, std::uint16_t open_line, std::uint16_t close_line,
                           Body body) {
  hook_(open_line);
  counter = 1;
  for (int value = 1; value <= kLast; ++value) {
    body(CounterValue<kLast>(value));
    hook_(close_line);
    counter = static_cast<Single>(value + 1);
  }
}

void Trainer::FillWeights() {
  CountingLoop<kInputCount>(s_.I, 400, 440, [this](auto i) {
    CountingLoop<kHiddenCount>(s_.J, 410, 430, [this, i](auto j) {
      hook_(420);
      const Extended value = StartWeight(generator_.NextRandom());
      s_.InputWeights(i, j) = StoreSingle(value);
    });
  });
  CountingLoop<kHiddenCount>(s_.I, 500, 540, [this](auto i) {
    CountingLoop<kOutputCount>(s_.J, 510, 530, [this, i](auto j) {
      hook_(520);
      const Extended value = StartWeight(generator_.NextRandom());
      s_.OutputWeights(i, j) = StoreSingle(value);
    });
  });
}

void Trainer::LoadTrainingSet(DataReader& reader) {
  CountingLoop<kGlyphCount>(s_.I, 700, 790, [this, &reader](auto) { LoadGlyph(reader); });
}

void Trainer::LoadGlyph(DataReader& reader) {
  CountingLoop<kPixelCount>(s_.J, 750, 775, [this, &reader](auto) {
    hook_(760);
    Single& pixel = s_.Patterns(s_.I, s_.J);  // the place is found before the read
    pixel = reader.ReadSingle();
  });
  hook_(780);
  std::string& label = s_.Labels[Subscript(s_.I, kGlyphCount)];
  label = reader.ReadString();
  CountingLoop<kOutputCount>(s_.J, 782, 784, [this](auto j) {
    hook_(783);
    s_.Targets(s_.I, j) = StoreSingle(0);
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
  CountingLoop<kPassCount>(s_.PassNumber, 900, 3700, [this, &display](auto) {
    CountingLoop<kGlyphCount>(s_.CharacterNumber, 1000, 3600,
                              [this, &display](Glyph c) { Presentation(display, c); });
  });
}

void Trainer::Presentation(DisplayPoints& display, Glyph c) {
  HiddenLayer(c);
  hook_(1480);
  display.ClearForPresentation();
  OutputLayer(display, c);
  hook_(1850);
  display.ShowPassLine(s_);
  ChangeOutputWeights();
  ChangeInputWeights(c);
}

void Trainer::HiddenLayer(Glyph c) {
  CountingLoop<kHiddenCount>(s_.J, 1100, 1400, [this, c](auto j) {
    hook_(1125);
    // HiddenSum(J) is read back from a copy of what line 1200 stored last: the
    // same value, without the trip through memory that the hook would force.
    Single sum = s_.HiddenSum(j) = StoreSingle(0);
    CountingLoop<kInputCount>(s_.M, 1150, 1300, [this, c, j, &sum](auto m) {
      hook_(1200);
      const Extended pixel = s_.Patterns(c, m);
      const Extended weight = s_.InputWeights(m, j);
      const Extended value = pixel * weight + sum;
      s_.HiddenSum(j) = sum = StoreSingle(value);
    });
    hook_(1350);
    const Extended value = Logistic(s_.HiddenSum(j));
    s_.HiddenOut(j) = StoreSingle(value);
  });
  hook_(1450);
  s_.HiddenOut(Single{21}) = StoreSingle(1);
}

void Trainer::OutputLayer(DisplayPoints& display, Glyph c) {
  CountingLoop<kOutputCount>(s_.J, 1500, 1800, [this, &display, c](auto j) {
    hook_(1525);
    Single sum = s_.OutputSum(j) = StoreSingle(0);  // read back as in the hidden layer
    CountingLoop<kHiddenCount>(s_.M, 1550, 1700, [this, j, &sum](auto m) {
      hook_(1600);
      const Extended out = s_.HiddenOut(m);
      const Extended weight = s_.OutputWeights(m, j);
      const Extended value = out * weight + sum;
      s_.OutputSum(j) = sum = StoreSingle(value);
    });
    hook_(1750);
    const Extended value = Logistic(s_.OutputSum(j));
    s_.OutputOut(j) = StoreSingle(value);
    hook_(1775);
    const Single out = s_.OutputOut(j);
    const Extended target = s_.Targets(c, j);
    const Extended delta = ErrorTerm(out, target - Extended{out});
    s_.OutputDelta(j) = StoreSingle(delta);
    hook_(1780);
    display.SaveCursorRow();
    hook_(1785);
    display.ShowNeuronLine(s_);
  });
}

void Trainer::ChangeOutputWeights() {
  CountingLoop<kHiddenCount>(s_.I, 2110, 3000, [this](auto i) {
    hook_(2550);
    Single back_sum = s_.BackSum = StoreSingle(0);  // read back as in the hidden layer
    CountingLoop<kOutputCount>(s_.J, 2600, 2850, [this, i, &back_sum](auto j) {
      hook_(2700);
      const Extended delta = s_.OutputDelta(j);
      const Extended weight = s_.OutputWeights(i, j);
      s_.BackSum = back_sum = StoreSingle(delta * weight + back_sum);
      hook_(2800);
      const Extended term = s_.OutputDelta(j);
      const Extended out = s_.HiddenOut(i);
      const Extended old_weight = s_.OutputWeights(i, j);
      s_.OutputWeights(i, j) = StoreSingle(term * out + old_weight);
    });
    hook_(2900);
    const Extended value = ErrorTerm(s_.HiddenOut(i), s_.BackSum);
    s_.HiddenDelta(i) = StoreSingle(value);
  });
}

void Trainer::ChangeInputWeights(Glyph c) {
  CountingLoop<kHiddenCount>(s_.J, 3100, 3500, [this, c](auto j) {
    CountingLoop<kInputCount>(s_.I, 3200, 3400, [this, c, j](auto i) {
      hook_(3300);
      const Extended delta = s_.HiddenDelta(j);
      const Extended pixel = s_.Patterns(c, i);
      const Extended weight = s_.InputWeights(i, j);
      s_.InputWeights(i, j) = StoreSingle(delta * pixel + weight);
    });
  });
}

}  // namespace digipat
