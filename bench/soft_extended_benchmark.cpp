// Benchmarks of the software extended type's operations beside the hardware's.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

#include "number/hard_extended.hpp"
#include "number/soft_exponential.hpp"

// Each benchmark runs one operation over a block of operands; "per_op" is
// the time of one operation. The HardExtended versions, where the compiler
// has the x87 format, are the hardware the software type replaces.

namespace digipat {
namespace {

constexpr std::size_t kBlock = 1024;

// Widened Single values of the sizes the trainer computes with: weights,
// activations and net inputs.
template <typename Number>
std::vector<Number> Operands(unsigned seed, float low, float high) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> value(low, high);
  std::vector<Number> operands(kBlock);
  for (Number& operand : operands) operand = Number(value(engine));
  return operands;
}

void CountOperations(benchmark::State& state) {
  state.counters["per_op"] = benchmark::Counter(
      static_cast<double>(kBlock),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Number, typename Operation>
void Binary(benchmark::State& state, Operation operation) {
  const std::vector<Number> a = Operands<Number>(1, -4.0F, 4.0F);
  const std::vector<Number> b = Operands<Number>(2, 0.25F, 4.0F);
  std::vector<Number> results(kBlock);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kBlock; ++i) results[i] = operation(a[i], b[i]);
    benchmark::DoNotOptimize(results.data());
    benchmark::ClobberMemory();
  }
  CountOperations(state);
}

template <typename Number>
void BM_Add(benchmark::State& state) {
  Binary<Number>(state, [](Number a, Number b) { return a + b; });
}
template <typename Number>
void BM_Multiply(benchmark::State& state) {
  Binary<Number>(state, [](Number a, Number b) { return a * b; });
}
template <typename Number>
void BM_Divide(benchmark::State& state) {
  Binary<Number>(state, [](Number a, Number b) { return a / b; });
}

template <typename Number>
Number ExpOf(Number x) {
  return Exp(x);
}

template <typename Number>
void BM_Exp(benchmark::State& state) {
  const std::vector<Number> x = Operands<Number>(3, -30.0F, 30.0F);
  std::vector<Number> results(kBlock);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kBlock; ++i) results[i] = ExpOf(x[i]);
    benchmark::DoNotOptimize(results.data());
    benchmark::ClobberMemory();
  }
  CountOperations(state);
}

// The trainer's inner step, one after the other: sum = Single(x * w + sum).
template <typename Number>
void BM_MultiplyAddStore(benchmark::State& state) {
  const std::vector<float> x = Operands<float>(4, 0.0F, 1.0F);
  const std::vector<float> w = Operands<float>(5, -1.25F, 1.25F);
  for (auto _ : state) {
    float sum = 0.0F;
    for (std::size_t i = 0; i < kBlock; ++i) {
      sum = static_cast<float>(Number(x[i]) * Number(w[i]) + Number(sum));
    }
    benchmark::DoNotOptimize(sum);
  }
  CountOperations(state);
}

// The logistic of a net input, stored: Single(1 / (exp(-s) + 1)).
template <typename Number>
void BM_LogisticStore(benchmark::State& state) {
  const std::vector<float> s = Operands<float>(6, -12.0F, 12.0F);
  std::vector<float> results(kBlock);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kBlock; ++i) {
      results[i] = static_cast<float>(Number(1) / (ExpOf(Number(s[i]) * Number(-1)) + Number(1)));
    }
    benchmark::DoNotOptimize(results.data());
    benchmark::ClobberMemory();
  }
  CountOperations(state);
}

BENCHMARK(BM_Add<SoftExtended>);
BENCHMARK(BM_Multiply<SoftExtended>);
BENCHMARK(BM_Divide<SoftExtended>);
BENCHMARK(BM_Exp<SoftExtended>);
BENCHMARK(BM_MultiplyAddStore<SoftExtended>);
BENCHMARK(BM_LogisticStore<SoftExtended>);

#ifdef DIGIPAT_HAVE_HARD_EXTENDED
BENCHMARK(BM_Add<HardExtended>);
BENCHMARK(BM_Multiply<HardExtended>);
BENCHMARK(BM_Divide<HardExtended>);
BENCHMARK(BM_Exp<HardExtended>);
BENCHMARK(BM_MultiplyAddStore<HardExtended>);
BENCHMARK(BM_LogisticStore<HardExtended>);
#endif

}  // namespace
}  // namespace digipat
