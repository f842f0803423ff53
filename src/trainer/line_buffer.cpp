// LineBuffer: whole lines gathered in a fixed buffer for a TraceDevice, such as a trace file.
#include "trainer/line_buffer.hpp"

#include <cstring>

#include "runtime/run_error.hpp"

namespace digipat {

void LineBuffer::Add(std::string_view line) {
  if (length_ + line.size() > buffer_.size() && !Flush()) RaiseRunError(kTraceFailure);
  std::memcpy(buffer_.data() + length_, line.data(), line.size());
  length_ += line.size();
  device_.Hold(std::span(buffer_.data(), length_));
}

bool LineBuffer::Flush() {
  if (!failed_ && length_ > 0) failed_ = !device_.Write(std::span(buffer_.data(), length_));
  length_ = 0;
  device_.Hold({});
  return !failed_;
}

}  // namespace digipat
