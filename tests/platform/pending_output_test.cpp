// The held lines of an output file: what the counted writes leave, and what
// an ending signal's handler writes out.
#include "platform/pending_output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "platform/full_writes.hpp"
#include "platform/wake_pipe.hpp"
#include "runtime/key_events.hpp"

namespace digipat {
namespace {

std::string_view Text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string ReadAvailable(int fd) {
  std::string text;
  std::array<char, 4096> bytes{};
  for (ssize_t n = 0; (n = read(fd, bytes.data(), bytes.size())) > 0;) {
    text.append(bytes.data(), static_cast<std::size_t>(n));
  }
  return text;
}

struct HeldCase {
  const char* name;
  std::size_t held;
  std::vector<std::size_t> writes;
  std::string_view expected;
};

// Held bytes of "ab\ncd\nef\n", less what the writes have counted.
TEST(PendingOutput, HeldIsWhatTheWritesLeave) {
  static constexpr std::string_view kLines = "ab\ncd\nef\n";
  const HeldCase cases[] = {
      {"nothing held", 0, {}, ""},
      {"all held", 9, {}, kLines},
      {"two lines held", 6, {}, "ab\ncd\n"},
      {"a part written", 9, {2}, "\ncd\nef\n"},
      {"parts add up", 9, {2, 4}, "ef\n"},
      {"all written", 9, {9}, ""},
      {"more counted than held", 6, {4, 4}, ""},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.name);
    PendingOutput output;
    output.Hold(AsBytes(kLines.substr(0, c.held)));
    for (const std::size_t count : c.writes) output.Wrote(count);
    EXPECT_EQ(Text(output.Held()), c.expected);
  }
}

// A hold after writes starts again from the buffer's start; a release holds
// nothing.
TEST(PendingOutput, HoldStartsAgainAndReleaseEmpties) {
  const std::string buffer = "one\ntwo\n";
  PendingOutput output;
  output.Hold(AsBytes(buffer).first(4));
  output.Wrote(4);
  output.Hold(AsBytes(buffer));
  EXPECT_EQ(Text(output.Held()), buffer);
  output.Release();
  EXPECT_TRUE(output.Held().empty());
}

// A counted write that a stop gives up leaves held exactly what the pipe did
// not take; the ending signal's write-out then sends just that, so that the
// reader gets every byte once.
TEST(PendingOutput, GivenUpWriteLeavesTheRestForTheWriteOut) {
  int read_fd = -1;
  int write_fd = -1;
  int wake_read_fd = -1;
  int wake_write_fd = -1;
  ASSERT_TRUE(MakePipe(read_fd, write_fd));
  ASSERT_TRUE(MakePipe(wake_read_fd, wake_write_fd));
  ASSERT_GT(fcntl(write_fd, F_SETPIPE_SZ, 4096), 0);
  KeyEvents events;
  events.PostBreak();
  const GiveUpWatch watch{wake_read_fd, events};

  std::string lines;
  for (int i = 0; lines.size() < 20'000; ++i) lines += "line " + std::to_string(i) + "\n";
  PendingOutput output;
  output.Hold(AsBytes(lines));
  sigset_t before;
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  EXPECT_EQ(WriteFullyCounted(write_fd, AsBytes(lines), &watch, output), WriteEnd::kGivenUp);
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  EXPECT_EQ(sigismember(&after, SIGINT), sigismember(&before, SIGINT)) << "signals left blocked";
  EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&before, SIGTERM)) << "signals left blocked";
  const std::string taken = ReadAvailable(read_fd);
  ASSERT_FALSE(taken.empty());
  ASSERT_LT(taken.size(), lines.size());
  EXPECT_EQ(Text(output.Held()), std::string_view(lines).substr(taken.size()));

  std::string rest;
  ASSERT_TRUE(WatchPendingOutput(write_fd, output));
  while (!output.Held().empty() && rest.size() < lines.size()) {
    WriteOutPendingOutput(100);  // as much as the pipe takes
    const std::string arrived = ReadAvailable(read_fd);
    output.Wrote(arrived.size());
    rest += arrived;
  }
  UnwatchPendingOutput(output);
  EXPECT_EQ(taken + rest, lines);
  for (int* fd : {&read_fd, &write_fd, &wake_read_fd, &wake_write_fd}) CloseIfOpen(*fd);
}

// Unwatched, an output is written out no more; three places at most.
TEST(PendingOutput, OnlyWatchedOutputsAreWrittenOut) {
  int read_fd = -1;
  int write_fd = -1;
  ASSERT_TRUE(MakePipe(read_fd, write_fd));
  PendingOutput first;
  PendingOutput second;
  PendingOutput third;
  PendingOutput fourth;
  first.Hold(AsBytes("first\n"));
  second.Hold(AsBytes("second\n"));
  third.Hold(AsBytes("third\n"));
  fourth.Hold(AsBytes("fourth\n"));
  ASSERT_TRUE(WatchPendingOutput(write_fd, first));
  ASSERT_TRUE(WatchPendingOutput(write_fd, second));
  ASSERT_TRUE(WatchPendingOutput(write_fd, third));
  EXPECT_FALSE(WatchPendingOutput(write_fd, fourth));
  UnwatchPendingOutput(first);
  UnwatchPendingOutput(third);
  WriteOutPendingOutput(100);
  UnwatchPendingOutput(second);
  WriteOutPendingOutput(100);
  EXPECT_EQ(ReadAvailable(read_fd), "second\n");
  CloseIfOpen(read_fd);
  CloseIfOpen(write_fd);
}

}  // namespace
}  // namespace digipat
