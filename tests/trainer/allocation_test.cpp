// Counts every allocation of this test binary, so that a test can show that a
// stretch of the run allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "trainer/trainer.hpp"
#include "trainer_fixture.hpp"

namespace {
std::atomic<long> allocation_count{0};
}

void* operator new(std::size_t size) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace digipat {
namespace {

TEST(Allocations, TrainingAllocatesNothing) {
  testing::TrainerFixture f(0);
  f.trainer.FillWeights();
  DataReader reader(TrainingData());
  f.trainer.LoadTrainingSet(reader);
  NoDisplay display;
  const long before = allocation_count.load();
  f.trainer.TrainNetwork(display);
  EXPECT_EQ(allocation_count.load() - before, 0);
}

}  // namespace
}  // namespace digipat
