#include "platform/printer_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/standard_streams.hpp"

namespace digipat {

PrinterFile::~PrinterFile() {
  if (fd_ >= 0) close(fd_);
}

std::string PrinterFile::Open(const std::string& path) {
  fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) return DescribeFailure("printer file " + path, errno);
  return {};
}

bool PrinterFile::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace digipat
