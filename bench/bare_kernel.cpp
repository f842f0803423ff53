// The second yardstick: the learning core as one plain kernel over the hardware extended type.
#include <benchmark/benchmark.h>

#include "number/hard_extended.hpp"

#if defined(DIGIPAT_HAVE_HARD_EXTENDED)

#include "bare_training.hpp"
#include "seed_zero_start.hpp"

namespace digipat {
namespace {

// The trainer's arithmetic written as plainly as it can be: global float
// arrays, one function, every formula in the x87 80-bit format (through
// HardExtended, which is long double and nothing more) and each result rounded
// to float when stored. No checks, no hooks, no fast paths.
using X = HardExtended;

// The kernel stands for plain C: C arrays, one nest of loops.
// NOLINTBEGIN(modernize-avoid-c-arrays,readability-function-cognitive-complexity)

float patterns[11][22], targets[11][11];
float input_weights[22][22], output_weights[22][11];
float hidden_sum[22], hidden_out[22], output_sum[11], output_out[11];
float output_delta[11], hidden_delta[22];

float Store(X value) { return static_cast<float>(value); }
X Logistic(float sum) { return X{1} / (Exp(X{sum} * -1) + 1); }

void Kernel() {
  for (int pass = 1; pass <= 1000; ++pass) {
    for (int c = 1; c <= 10; ++c) {
      for (int j = 1; j <= 21; ++j) {
        hidden_sum[j] = 0;
        for (int m = 1; m <= 21; ++m) {
          hidden_sum[j] = Store(X{patterns[c][m]} * X{input_weights[m][j]} + X{hidden_sum[j]});
        }
        hidden_out[j] = Store(Logistic(hidden_sum[j]));
      }
      hidden_out[21] = 1;
      for (int j = 1; j <= 10; ++j) {
        output_sum[j] = 0;
        for (int m = 1; m <= 21; ++m) {
          output_sum[j] = Store(X{hidden_out[m]} * X{output_weights[m][j]} + X{output_sum[j]});
        }
        output_out[j] = Store(Logistic(output_sum[j]));
        const X out = output_out[j];
        output_delta[j] = Store((1 - out) * out * (X{targets[c][j]} - out));
      }
      for (int i = 1; i <= 21; ++i) {
        float back_sum = 0;
        for (int j = 1; j <= 10; ++j) {
          back_sum = Store(X{output_delta[j]} * X{output_weights[i][j]} + X{back_sum});
          output_weights[i][j] =
              Store(X{output_delta[j]} * X{hidden_out[i]} + X{output_weights[i][j]});
        }
        const X out = hidden_out[i];
        hidden_delta[i] = Store((1 - out) * out * X{back_sum});
      }
      for (int j = 1; j <= 21; ++j) {
        for (int i = 1; i <= 21; ++i) {
          input_weights[i][j] =
              Store(X{hidden_delta[j]} * X{patterns[c][i]} + X{input_weights[i][j]});
        }
      }
    }
  }
}

// NOLINTEND(modernize-avoid-c-arrays,readability-function-cognitive-complexity)

void Load(const TrainerState& start) {
  for (int c = 1; c <= 10; ++c) {
    for (int i = 1; i <= 21; ++i) patterns[c][i] = start.Patterns.Get(c, i);
    for (int j = 1; j <= 10; ++j) targets[c][j] = start.Targets.Get(c, j);
  }
  for (int i = 1; i <= 21; ++i) {
    for (int j = 1; j <= 21; ++j) input_weights[i][j] = start.InputWeights.Get(i, j);
    for (int j = 1; j <= 10; ++j) output_weights[i][j] = start.OutputWeights.Get(i, j);
  }
}

// Whether the kernel ends with the weights of the bare loop nest.
bool SameAsTheBareLoopNest(const TrainerState& start) {
  testing::BareTraining<HardExtended> bare(start);
  bare.Train();
  for (int i = 1; i <= 21; ++i) {
    for (int j = 1; j <= 21; ++j) {
      if (input_weights[i][j] != bare.InputWeight(i, j)) return false;
    }
    for (int j = 1; j <= 10; ++j) {
      if (output_weights[i][j] != bare.OutputWeight(i, j)) return false;
    }
  }
  return true;
}

void BM_BareLongDoubleKernel(benchmark::State& bench) {
  const TrainerState& start = bench::SeedZeroStart();
  Load(start);
  Kernel();
  if (!SameAsTheBareLoopNest(start)) {
    bench.SkipWithError("the kernel's weights differ from the bare loop nest's");
    return;
  }
  for (auto _ : bench) {
    Load(start);
    Kernel();
    benchmark::DoNotOptimize(output_weights[1][1]);
  }
}
BENCHMARK(BM_BareLongDoubleKernel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace digipat

#endif
