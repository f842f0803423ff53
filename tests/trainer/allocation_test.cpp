// Allocation counting: a stretch of the run allocates nothing.
//
// Counts every allocation of this test binary, so that a test can show that a
// stretch of the run allocates nothing.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "console/screen.hpp"
#include "console/text_output.hpp"
#include "memory_host.hpp"
#include "trainer/observed_display.hpp"
#include "trainer/presentation_trace.hpp"
#include "trainer/progress_display.hpp"
#include "trainer/teaching_view.hpp"
#include "trainer/trainer.hpp"
#include "trainer/weight_rows.hpp"
#include "trainer_fixture.hpp"

// The replaced operator new and delete below pair malloc with free; g++ cannot
// see that once it inlines them into the code under test.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#if defined(__SANITIZE_ADDRESS__)
#define DIGIPAT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DIGIPAT_ASAN 1
#endif
#endif

// Where the C allocation functions cannot be replaced through glibc's own
// entry points (a sanitizer takes malloc over itself; WebAssembly's C library
// is not glibc), only operator new is counted.
#if defined(DIGIPAT_ASAN) || defined(__EMSCRIPTEN__)
#define DIGIPAT_COUNT_NEW_ONLY 1
#endif

namespace {
std::atomic<long> allocation_count{0};
}

#if !defined(DIGIPAT_COUNT_NEW_ONLY)
// Otherwise the C allocation functions are counted as well.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming,readability-inconsistent-declaration-parameter-name)
// These are the C library's own names, which the replacements must carry.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t nmemb, std::size_t size);
void* __libc_realloc(void* ptr, std::size_t size);

void* malloc(std::size_t size) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t nmemb, std::size_t size) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(nmemb, size);
}
void* realloc(void* ptr, std::size_t size) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(ptr, size);
}
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming,readability-inconsistent-declaration-parameter-name)
#endif

void* operator new(std::size_t size) {
#if defined(DIGIPAT_COUNT_NEW_ONLY)
  allocation_count.fetch_add(1, std::memory_order_relaxed);
#endif
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t /*size*/) noexcept { std::free(p); }

namespace digipat {
namespace {

TEST(Allocations, TheCounterSeesAllocations) {
  long before = allocation_count.load();
  // Held where the compiler must keep it: clang may leave out an allocation
  // that nothing uses, with its call to operator new.
  auto* volatile block = new std::array<char, 100>();
  EXPECT_EQ(allocation_count.load() - before, 1);
  delete block;
#if !defined(DIGIPAT_COUNT_NEW_ONLY)
  before = allocation_count.load();
  void* raw = std::malloc(10);
  EXPECT_EQ(allocation_count.load() - before, 1);
  std::free(raw);
#endif
}

TEST(Allocations, TrainingAllocatesNothing) {
  testing::TrainerFixture f(0);
  f.Prepare();
  NoDisplay display;
  const long before = allocation_count.load();
  f.trainer.TrainNetwork(display);
  EXPECT_EQ(allocation_count.load() - before, 0);
}

TEST(Allocations, FromTheFirstWeightToTheLastScreenNothingIsAllocated) {
  MemoryHost host;
  testing::TrainerFixture f(0);
  Screen screen(host);
  TextOutput output(screen, host, f.events, nullptr);
  ProgressDisplay display(screen, output);
  DataReader reader(TrainingData());
  const long before = allocation_count.load();
  f.trainer.FillWeights();
  f.trainer.LoadTrainingSet(reader);
  f.trainer.TrainNetwork(display);
  EXPECT_EQ(allocation_count.load() - before, 0);
  EXPECT_EQ(host.RowText(12).substr(0, 17), "Pass number  1000");
}

// A trace device that keeps only the count of its bytes.
class CountingDevice final : public TraceDevice {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    written += bytes.size();
    return true;
  }
  std::size_t written = 0;
};

TEST(Allocations, TheTraceTheViewAndTheWeightsAllocateNothingEither) {
  MemoryHost host;
  host.EnableViewLayer();
  testing::TrainerFixture f(0);
  Screen screen(host);
  TextOutput output(screen, host, f.events, nullptr);
  ProgressDisplay progress(screen, output);
  CountingDevice device;
  auto trace = std::make_unique<PresentationTrace>(device);
  CountingDevice weights_device;
  auto weights = std::make_unique<WeightRows>(weights_device);
  TeachingView view(*host.ViewLayer(), host);
  PresentationObserver* observers[] = {trace.get(), &view, weights.get()};
  ObservedDisplay display(progress, observers);
  DataReader reader(TrainingData());
  const long before = allocation_count.load();
  f.trainer.FillWeights();
  weights->WriteStart(f.state);
  f.trainer.LoadTrainingSet(reader);
  f.trainer.TrainNetwork(display);
  EXPECT_TRUE(trace->Flush());
  EXPECT_TRUE(weights->Finish());
  EXPECT_EQ(allocation_count.load() - before, 0);
  EXPECT_GT(device.written, 2000000U);
  EXPECT_GT(weights_device.written, 2U * 651 * 20);
}

}  // namespace
}  // namespace digipat
