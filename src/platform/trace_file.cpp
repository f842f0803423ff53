// TraceFile: the file of --trace or --weights, created or emptied at start, then appended to.
#include "platform/trace_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure_text.hpp"

namespace digipat {

// Open starts the watch on pending output, Write and Hold work under it, and Close ends it. The
// first failure recorded is kept until the end and is what Close returns. The destructor drops
// that result, so a caller that wants it calls Close itself.
TraceFile::~TraceFile() { Close(); }

std::string TraceFile::Open(const std::string& path) {
  path_ = path;
  fd_ = open(path.c_str(),
             O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd_ < 0) return DescribeFailure(what_ + " " + path, errno);
  WatchPendingOutput(fd_, pending_);
  return {};
}

bool TraceFile::Write(std::span<const std::uint8_t> bytes) {
  if (given_up_) return true;
  const WriteEnd end = WriteFullyCounted(fd_, bytes, give_up_ ? &*give_up_ : nullptr, pending_);
  // Saved before Release, since a later call may change errno.
  const int error = errno;
  pending_.Release();
  switch (end) {
    case WriteEnd::kWritten:
      return true;
    case WriteEnd::kGivenUp:
      given_up_ = true;  // the run ends at the next poll
      // Giving up counts as success, so failure_ stays empty.
      return true;
    case WriteEnd::kFailed:
      break;
  }
  if (failure_.empty()) failure_ = DescribeFailure(what_ + " " + path_, error);
  return false;
}

void TraceFile::Hold(std::span<const std::uint8_t> whole_lines) {
  if (!given_up_ && failure_.empty()) pending_.Hold(whole_lines);
}

std::string TraceFile::Close() {
  if (fd_ < 0) return failure_;
  // Unwatched before the close, because a later open may reuse the descriptor's number.
  UnwatchPendingOutput(pending_);
  if (close(fd_) != 0 && failure_.empty()) failure_ = DescribeFailure(what_ + " " + path_, errno);
  // Makes a second Close, such as the destructor's, return the same result without closing again.
  fd_ = -1;
  return failure_;
}

}  // namespace digipat
