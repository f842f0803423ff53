// TraceFile: the file of --trace, created or emptied at start.
#include "platform/trace_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptors.hpp"

namespace digipat {

// Writes go straight to the descriptor, and the first write or close failure is kept, so Close can
// report on them all.
TraceFile::~TraceFile() { Close(); }

std::string TraceFile::Open(const std::string& path) {
  path_ = path;
  // With O_NOCTTY, a path that names a terminal doesn't become the process's controlling terminal.
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) return DescribeFailure("trace file " + path, errno);
  return {};
}

bool TraceFile::Write(std::span<const std::uint8_t> bytes) {
  if (WriteFully(fd_, bytes) == WriteEnd::kWritten) return true;
  if (failure_.empty()) failure_ = DescribeFailure("trace file " + path_, errno);
  return false;
}

std::string TraceFile::Close() {
  if (fd_ < 0) return failure_;
  if (close(fd_) != 0 && failure_.empty()) failure_ = DescribeFailure("trace file " + path_, errno);
  // Makes the destructor's Close return early after an explicit one, since the number may by then
  // belong to another file.
  fd_ = -1;
  return failure_;
}

}  // namespace digipat
