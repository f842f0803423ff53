// The stream terminal: standard output's glyphs, line ends and echo on a non-console terminal.
#include "platform/stream_terminal.hpp"

#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "platform/console_files.hpp"
#include "terminal/cp437.hpp"

namespace digipat {

namespace {

constexpr std::uint8_t kReturnByte = '\r';
constexpr std::uint8_t kLineFeedByte = '\n';

// What a stream terminal is sent as it is: printable ASCII, the line ends,
// the tab and the bell; any other code is data, shown as its glyph.
bool ShownAsItself(std::uint8_t code) {
  return (code >= 0x20 && code < 0x7F) || code == kReturnByte || code == kLineFeedByte ||
         code == '\t' || code == '\a';
}

// A terminal whose output processing turns each line feed into CR LF.
bool AddsReturns(int fd) {
  termios modes{};
  return isatty(fd) != 0 && tcgetattr(fd, &modes) == 0 && (modes.c_oflag & OPOST) != 0 &&
         (modes.c_oflag & ONLCR) != 0;
}

// A terminal that echoes what is typed on it.
bool Echoes(int fd) {
  termios modes{};
  return tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
}

}  // namespace

StreamTerminal::StreamTerminal(OutputBuffer& buffer, bool stdout_is_console)
    : buffer_(buffer),
      stdout_adds_returns_(!stdout_is_console && AddsReturns(STDOUT_FILENO)),
      stdout_shows_glyphs_(!stdout_is_console && isatty(STDOUT_FILENO) != 0),
      stdout_utf8_(Utf8Terminal(STDOUT_FILENO)),
      stdin_echoes_to_stdout_(!stdout_is_console && isatty(STDIN_FILENO) != 0 &&
                              SameTerminal(STDIN_FILENO, STDOUT_FILENO)) {}

bool StreamTerminal::TypedLineShown() const {
  return stdin_echoes_to_stdout_ && Echoes(STDIN_FILENO);
}

void StreamTerminal::Write(std::span<const std::uint8_t> bytes) {
  if (!stdout_shows_glyphs_) {
    BufferStdout(bytes);
    return;
  }
  while (!bytes.empty()) {
    const auto plain = static_cast<std::size_t>(
        std::find_if_not(bytes.begin(), bytes.end(), ShownAsItself) - bytes.begin());
    WriteLineEnds(bytes.first(plain));
    if (plain == bytes.size()) return;
    WriteGlyph(bytes[plain]);
    bytes = bytes.subspan(plain + 1);
  }
}

void StreamTerminal::WriteGlyph(std::uint8_t code) {
  ReleaseHeldReturn();
  if (stdout_utf8_) {
    Utf8Bytes glyph{};
    const std::size_t length = Cp437Utf8(code, glyph);
    BufferStdout(std::span(reinterpret_cast<const std::uint8_t*>(glyph.data()), length));
  } else {
    const auto glyph = static_cast<std::uint8_t>(Cp437Ascii(code));
    BufferStdout(std::span(&glyph, 1));
  }
}

void StreamTerminal::WriteLineEnds(std::span<const std::uint8_t> bytes) {
  if (!stdout_adds_returns_) {
    BufferStdout(bytes);
    return;
  }
  // Each CR LF goes out as LF, which the terminal shows as CR LF.
  while (!bytes.empty()) {
    if (return_held_) {
      return_held_ = false;
      if (bytes.front() != kLineFeedByte) BufferStdout(std::span(&kReturnByte, 1));
    }
    const auto at = static_cast<std::size_t>(std::find(bytes.begin(), bytes.end(), kReturnByte) -
                                             bytes.begin());
    BufferStdout(bytes.first(at));
    if (at == bytes.size()) return;
    return_held_ = true;
    bytes = bytes.subspan(at + 1);
  }
}

void StreamTerminal::ReleaseHeldReturn() {
  if (!return_held_) return;
  return_held_ = false;
  BufferStdout(std::span(&kReturnByte, 1));
}

}  // namespace digipat
