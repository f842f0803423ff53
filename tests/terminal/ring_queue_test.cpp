// The fixed ring behind the decoder's keys and the type-ahead queue.
#include "terminal/ring_queue.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>

namespace digipat {
namespace {

TEST(RingQueue, FullRefusesAndKeepsWhatItHolds) {
  RingQueue<int, 3> ring;
  EXPECT_TRUE(ring.Push(1));
  EXPECT_TRUE(ring.Push(2));
  EXPECT_TRUE(ring.Push(3));
  EXPECT_TRUE(ring.Full());
  EXPECT_FALSE(ring.Push(4));
  EXPECT_EQ(ring.Size(), 3U);
  int value = 0;
  ASSERT_TRUE(ring.Pop(value));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(ring.Push(5));  // into the slot the first one left
  for (const int expected : {2, 3, 5}) {
    ASSERT_TRUE(ring.Pop(value));
    EXPECT_EQ(value, expected);
  }
  EXPECT_TRUE(ring.Empty());
  EXPECT_FALSE(ring.Pop(value));
  EXPECT_EQ(value, 5);  // untouched by a failed pop
}

// Every fill level at every head position, against a plain queue.
TEST(RingQueue, KeepsOrderAcrossWrapArounds) {
  constexpr std::size_t kCapacity = 4;
  RingQueue<int, kCapacity> ring;
  std::deque<int> model;
  int next = 0;
  for (int round = 0; round < 40; ++round) {
    const int pushes = round % 6;  // sometimes past full
    for (int i = 0; i < pushes; ++i, ++next) {
      const bool room = model.size() < kCapacity;
      ASSERT_EQ(ring.Push(next), room) << round;
      if (room) model.push_back(next);
    }
    const int pops = (round * 7) % 5;
    for (int i = 0; i < pops; ++i) {
      int value = -1;
      ASSERT_EQ(ring.Pop(value), !model.empty()) << round;
      if (model.empty()) continue;
      ASSERT_EQ(value, model.front()) << round;
      model.pop_front();
    }
    ASSERT_EQ(ring.Size(), model.size()) << round;
  }
}

TEST(RingQueue, ClearEmptiesAWrappedRing) {
  RingQueue<char, 2> ring;
  char value = 0;
  ring.Push('a');
  ring.Pop(value);
  ring.Push('b');
  ring.Push('c');  // wrapped
  ring.Clear();
  EXPECT_TRUE(ring.Empty());
  EXPECT_FALSE(ring.Pop(value));
  EXPECT_TRUE(ring.Push('d'));
  EXPECT_TRUE(ring.Push('e'));
  EXPECT_FALSE(ring.Push('f'));
  ASSERT_TRUE(ring.Pop(value));
  EXPECT_EQ(value, 'd');
}

}  // namespace
}  // namespace digipat
