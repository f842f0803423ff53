// Closed standard descriptors opened on /dev/null; the start-up failure report; standard output.
#include "platform/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/failure_text.hpp"
#include "platform/full_writes.hpp"
#include "terminal/message_text.hpp"

namespace digipat {

std::string OpenClosedStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int mode = fd == STDERR_FILENO ? O_WRONLY : O_RDONLY;
    // The lower descriptors are open by now, so this one takes the number.
    const int opened = open("/dev/null", mode | O_CLOEXEC);
    if (opened < 0) return DescribeFailure("/dev/null", errno);
    if (opened != fd) {
      dup3(opened, fd, O_CLOEXEC);
      close(opened);
    }
  }
  return {};
}

void ReportStartupFailure(std::string_view what) {
  std::string report = "digipat: ";
  // Its lines as they are, every other control escaped: whatever text from
  // outside a failure names reaches a terminal inert.
  for (std::size_t start = 0;;) {
    const std::size_t line_end = what.find('\n', start);
    report += EscapeControls(what.substr(start, line_end - start));
    if (line_end == std::string_view::npos) break;
    report += '\n';
    start = line_end + 1;
  }
  report += '\n';
  [[maybe_unused]] const WriteEnd end = WriteFully(STDERR_FILENO, AsBytes(report));
}

bool WriteStandardOutput(std::string_view text) {
  return WriteFully(STDOUT_FILENO, AsBytes(text)) == WriteEnd::kWritten;
}

}  // namespace digipat
