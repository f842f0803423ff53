// The writes that give up for a stopping run: what the descriptor takes now
// still goes out, and only a write that would wait is abandoned.
#include "platform/full_writes.hpp"
#include "platform/wake_pipe.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <string>

#include "runtime/key_events.hpp"

namespace digipat {
namespace {

// An output pipe read by the test, and the wake pipe of a run whose break
// is already pending (posted before the write, as a key typed ahead is).
class StoppingWrite : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakePipe(read_fd_, write_fd_));
    ASSERT_TRUE(MakePipe(wake_read_fd_, wake_write_fd_));
    events_.PostBreak();
    PostByte(wake_write_fd_);
  }
  void TearDown() override {
    for (int* fd : {&read_fd_, &write_fd_, &wake_read_fd_, &wake_write_fd_}) CloseIfOpen(*fd);
  }

  // Through the write for inherited descriptors, or the one for the
  // program's own non-blocking ones.
  WriteEnd Write(std::string_view text) {
    const GiveUpWatch watch{wake_read_fd_, events_};
    return GetParam() ? WriteInherited(write_fd_, AsBytes(text), watch)
                      : WriteFully(write_fd_, AsBytes(text), &watch);
  }
  std::string Arrived() const {
    std::string text;
    std::array<char, 4096> bytes{};
    for (ssize_t n = 0; (n = read(read_fd_, bytes.data(), bytes.size())) > 0;) {
      text.append(bytes.data(), static_cast<std::size_t>(n));
    }
    return text;
  }
  void FillPipe() const {
    const std::string block(4096, 'x');
    while (write(write_fd_, block.data(), block.size()) > 0) {
    }
  }

  int read_fd_ = -1;
  int write_fd_ = -1;
  int wake_read_fd_ = -1;
  int wake_write_fd_ = -1;
  KeyEvents events_;
};

TEST_P(StoppingWrite, WhatThePipeTakesStillGoesOut) {
  const std::string question = "Random-number seed (-32768 to 32767)? ";
  EXPECT_EQ(Write(question), WriteEnd::kWritten);
  EXPECT_EQ(Arrived(), question);
}

TEST_P(StoppingWrite, AFullPipeIsGivenUpWithoutAWait) {
  FillPipe();
  EXPECT_EQ(Write("more"), WriteEnd::kGivenUp);
}

TEST_P(StoppingWrite, AClosedReaderIsStillAFailure) {
  CloseIfOpen(read_fd_);
  // The write's failure, not the signal, for this test alone: the programs
  // other tests start inherit the disposition.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  const WriteEnd end = Write("lost");
  const int error = errno;
  sigaction(SIGPIPE, &before, nullptr);
  EXPECT_EQ(end, WriteEnd::kFailed);
  EXPECT_EQ(error, EPIPE);
}

INSTANTIATE_TEST_SUITE_P(Writes, StoppingWrite, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                           return row.param ? "Inherited" : "OwnDescriptor";
                         });

}  // namespace
}  // namespace digipat
