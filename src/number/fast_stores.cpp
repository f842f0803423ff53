// The multiply-add, logistic and error-term stores, with exact fast paths in double.
#include "number/fast_stores.hpp"

#include <atomic>

namespace digipat {
namespace {

// Relaxed counters, touched only on the rare exits: the fast paths cost
// nothing for them, and the threads of the exhaustive check may share them.
std::atomic<std::uint64_t> multiply_add_fallbacks{0};
std::atomic<std::uint64_t> logistic_fallbacks{0};
std::atomic<std::uint64_t> error_term_fallbacks{0};

}  // namespace

Extended LogisticExtended(Single sum) {
  const Extended x = Extended{sum} * -1;
  const Extended e = FarFromExpLimits(sum) ? Exp(x) : ExpWithinLimits(x);
  return Extended{1} / (e + 1);
}

FastStoreFallbacks FastStoreFallbackCounts() {
  return {multiply_add_fallbacks.load(std::memory_order_relaxed),
          logistic_fallbacks.load(std::memory_order_relaxed),
          error_term_fallbacks.load(std::memory_order_relaxed)};
}

namespace fast_store_detail {

Single MultiplyAddFallback(Single a, Single b, Single c) {
  multiply_add_fallbacks.fetch_add(1, std::memory_order_relaxed);
  return StoreMultiplyAddExtended(a, b, c);
}

Single LogisticFallback(Single sum) {
  logistic_fallbacks.fetch_add(1, std::memory_order_relaxed);
  return StoreLogisticExtended(sum);
}

Single ErrorTermFallback(Single out, Single factor) {
  error_term_fallbacks.fetch_add(1, std::memory_order_relaxed);
  return StoreErrorTermExtended(out, Extended{factor});
}

Single TargetErrorTermFallback(Single out, Single target) {
  error_term_fallbacks.fetch_add(1, std::memory_order_relaxed);
  return StoreTargetErrorTermExtended(out, target);
}

}  // namespace fast_store_detail
}  // namespace digipat
