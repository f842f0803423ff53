// PrinterFile: the printer device of --printer, a file the echo appends whole lines to.
#include "platform/printer_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/control_codes.hpp"
#include "platform/failure_text.hpp"

namespace digipat {

// Gathers echoed bytes into a fixed line buffer and appends them to the file. Write fills the
// buffer and calls WriteLine at each line feed or when it is full; Finish sends the unended rest,
// so it must run before destruction, which only closes the descriptor.
PrinterFile::~PrinterFile() {
  if (fd_ >= 0) close(fd_);
}

std::string PrinterFile::Open(const std::string& path) {
  path_ = path;
  fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd_ < 0) return DescribeFailure("printer file " + path, errno);
  return {};
}

bool PrinterFile::Write(std::span<const std::uint8_t> bytes) {
  bool written = true;
  while (!bytes.empty()) {
    const auto line_end = std::find(bytes.begin(), bytes.end(), kLineFeed);
    const std::size_t wanted = line_end == bytes.end()
                                   ? bytes.size()
                                   : static_cast<std::size_t>(line_end - bytes.begin()) + 1;
    // With 1000 bytes kept and a line of 100 arriving, 24 fill the buffer and go out, and the
    // other 76 start it afresh.
    const std::size_t count = std::min(wanted, line_.size() - length_);
    std::copy_n(bytes.begin(), count, line_.begin() + static_cast<std::ptrdiff_t>(length_));
    length_ += count;
    bytes = bytes.subspan(count);
    if (line_[length_ - 1] == kLineFeed || length_ == line_.size()) {
      // WriteLine stands first so that it still runs after an earlier failure, which the result
      // keeps.
      written = WriteLine() && written;
    }
  }
  return written;
}

bool PrinterFile::WriteLine() {
  const std::span<const std::uint8_t> line(line_.data(), length_);
  // Reset before the write, so the buffer has room again whatever the outcome; the span still
  // covers the bytes.
  length_ = 0;
  if (line.empty() || given_up_) return true;
  switch (WriteFully(fd_, line, give_up_ ? &*give_up_ : nullptr)) {
    case WriteEnd::kWritten:
      return true;
    case WriteEnd::kGivenUp:
      given_up_ = true;  // the run ends at the next poll
      return true;
    case WriteEnd::kFailed:
      error_ = errno;
      return false;
  }
  return false;
}

std::string PrinterFile::Finish() {
  if (fd_ < 0 || WriteLine()) return {};
  return DescribeFailure("printer file " + path_, error_);
}

}  // namespace digipat
