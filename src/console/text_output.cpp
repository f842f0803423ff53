// TextOutput: characters to the screen, to redirected standard output, to the printer.
#include "console/text_output.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "console/control_codes.hpp"
#include "runtime/error_code.hpp"
#include "runtime/run_error.hpp"

namespace digipat {

namespace {

constexpr std::size_t kByteBufferSize = 256;

// Collects bytes in a fixed buffer and hands them on in pieces, so that no
// path of character output allocates.
template <typename Sink>
class ByteBuffer {
 public:
  explicit ByteBuffer(Sink sink) : sink_(sink) {}

  // Writes the code, a carriage return or line feed as the pair 13, 10 when
  // `pair` says so.
  void Put(std::uint8_t code, bool pair) {
    if (size_ + 2 > bytes_.size()) Flush();
    if (pair) {
      bytes_[size_++] = kCarriageReturn;
      bytes_[size_++] = kLineFeed;
    } else {
      bytes_[size_++] = code;
    }
  }
  void Flush() {
    if (size_ == 0) return;
    sink_(std::span<const std::uint8_t>(bytes_.data(), size_));
    size_ = 0;
  }

 private:
  Sink sink_;
  std::array<std::uint8_t, kByteBufferSize> bytes_{};
  std::size_t size_ = 0;
};

int ColumnAfter(int column, std::uint8_t code) {
  if (code >= kLineFeed && code <= kCarriageReturn) return 1;
  if (code == kTab) return (column - 1) / kTabStop * kTabStop + kTabStop + 1;
  return column + 1;
}

bool IsLayoutCode(char c) {
  const auto code = static_cast<std::uint8_t>(c);
  return code >= kTab && code <= kCarriageReturn;
}

constexpr std::uint64_t kByteOnes = 0x0101'0101'0101'0101ULL;
constexpr std::uint64_t kLowCodes = 16;  // every layout code (9 to 13) is below it
static_assert(kCarriageReturn < kLowCodes);

// Whether any byte of the word is below 16, exactly. Subtracting 16 from each
// byte borrows from the byte above only out of a byte below 16; the lowest such
// byte gets no borrow, so its top bit turns on while its own was off. Below it,
// a byte b >= 16 gets a top bit from b - 16 only when b >= 144, whose own top
// bit (masked off by ~word) was on. So the result is zero exactly when no byte
// is below 16.
bool HasLowCode(std::uint64_t word) {
  return ((word - kByteOnes * kLowCodes) & ~word & (kByteOnes * 0x80)) != 0;
}

}  // namespace

TextOutput::TextOutput(Screen& screen, ConsoleHost& host, const KeyEvents& events,
                       PrinterDevice* printer)
    : screen_(screen),
      host_(host),
      events_(events),
      printer_(printer),
      stdout_is_console_(host.StdoutIsConsole()) {}

void TextOutput::PutChar(std::uint8_t code) {
  PutString(std::string_view(reinterpret_cast<const char*>(&code), 1));
}

void TextOutput::PutString(std::string_view text) {
  if (!stdout_is_console_) {
    WriteToStdout(text);
    return;
  }
  screen_.PutString(text);
  if (events_.PrinterEcho()) WriteToPrinter(text, false);
}

void TextOutput::NewLine() { PutChar(kCarriageReturn); }

int TextOutput::CursorColumn() const {
  return stdout_is_console_ ? screen_.CursorColumn() : stream_column_;
}

int TextOutput::ScreenWidth() const { return screen_.ScreenWidth(); }

void TextOutput::EchoAcceptedLine(std::string_view line, bool new_line) {
  const bool redirected = !stdout_is_console_;
  const bool shown = redirected && host_.TypedLineShown();
  if (redirected && !shown) {
    WriteToStdout(line);
    HandOnStdout();
  }
  // With the screen not echoed, the printer would get no line end otherwise.
  if (events_.PrinterEcho()) WriteToPrinter(line, redirected);
  if (shown) {
    stream_column_ = 1;  // where the terminal's echo of the line end left it
  } else if (new_line) {
    NewLine();
  }
}

// Text without codes 9 to 13 (nearly every item) moves the column by its
// length and is copied as it is; each line end becomes the pair 13, 10 and
// hands the line on.
void TextOutput::WriteToStdout(std::string_view text) {
  const std::size_t length = stdout_length_;
  if (text.size() <= stdout_line_.size() - length) {
    std::size_t copied = 0;
    // Eight codes at a time while none is below 16 (so none is a layout code).
    for (std::uint64_t word = 0; text.size() - copied >= sizeof word; copied += sizeof word) {
      std::memcpy(&word, text.data() + copied, sizeof word);
      if (HasLowCode(word)) break;
      std::memcpy(stdout_line_.data() + length + copied, &word, sizeof word);
    }
    while (copied < text.size() && !IsLayoutCode(text[copied])) {
      stdout_line_[length + copied] = static_cast<std::uint8_t>(text[copied]);
      ++copied;
    }
    if (copied == text.size()) {
      stdout_length_ = length + copied;
      stream_column_ += static_cast<int>(copied);
      return;
    }
  }
  for (char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    stream_column_ = ColumnAfter(stream_column_, code);
    if (code != kCarriageReturn && code != kLineFeed) {
      BufferStdout(std::string_view(&c, 1));
      continue;
    }
    BufferStdout("\r\n");
    HandOnStdout();
  }
}

void TextOutput::BufferStdout(std::string_view bytes) {
  while (!bytes.empty()) {
    if (stdout_length_ == stdout_line_.size()) HandOnStdout();
    const std::size_t count = std::min(bytes.size(), stdout_line_.size() - stdout_length_);
    std::memcpy(stdout_line_.data() + stdout_length_, bytes.data(), count);
    stdout_length_ += count;
    bytes.remove_prefix(count);
  }
}

void TextOutput::HandOnStdout() {
  if (stdout_length_ == 0) return;
  host_.WriteStdout(std::span<const std::uint8_t>(stdout_line_.data(), stdout_length_));
  stdout_length_ = 0;
}

void TextOutput::WriteToPrinter(std::string_view text, bool end_line) {
  if (printer_ == nullptr) return;
  bool failed = false;
  ByteBuffer buffer([this, &failed](std::span<const std::uint8_t> bytes) {
    if (!failed && !printer_->Write(bytes)) failed = true;
  });
  for (char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    buffer.Put(code, code == kCarriageReturn);
  }
  if (end_line) buffer.Put(kCarriageReturn, true);
  buffer.Flush();
  if (failed) RaiseRunError(kDeviceIoError);
}

}  // namespace digipat
