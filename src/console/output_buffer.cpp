// OutputBuffer: redirected standard output gathered into whole writes.
#include "console/output_buffer.hpp"

#include <algorithm>

namespace digipat {

// Append copies pieces into the free space and flushes a full buffer only when more bytes follow,
// so 4096 bytes can stay held.
void OutputBuffer::Append(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    if (length_ == bytes_.size()) Flush();
    const std::size_t count = std::min(bytes.size(), bytes_.size() - length_);
    std::copy_n(bytes.begin(), count, bytes_.begin() + static_cast<std::ptrdiff_t>(length_));
    length_ += count;
    bytes = bytes.subspan(count);
  }
}

void OutputBuffer::Flush() {
  const std::span<const std::uint8_t> held(bytes_.data(), length_);
  // Emptied even after a failed write; otherwise Append would loop forever, copying zero bytes.
  length_ = 0;
  if (held.empty() || ended_) return;
  if (!writer_.WriteOutput(held)) ended_ = true;
}

}  // namespace digipat
