// The stream terminal: standard output's glyphs, line ends and echo on a non-console terminal.
#pragma once

#include <cstdint>
#include <span>

#include "console/output_buffer.hpp"

namespace digipat {

// A terminal that is not the console (TERM unset, empty or dumb, or a
// terminal without ANSI cursor addressing) is a stream terminal: in its own
// line mode it has echoed each typed line already, and it turns each line
// feed into CR LF itself, so line ends reach it as LF.
//
// Standard output's bytes pass through here into `buffer`: unchanged unless
// standard output is a stream terminal.
class StreamTerminal {
 public:
  // `stdout_is_console`: standard output is the console's screen.
  StreamTerminal(OutputBuffer& buffer, bool stdout_is_console);

  // Bytes of standard output: on a stream terminal, every code but the line
  // ends, the tab and the bell as its glyph, and CR LF as LF where the
  // terminal adds the CR itself.
  void Write(std::span<const std::uint8_t> bytes);
  // A carriage return held back at the end of the bytes so far goes out.
  void ReleaseHeldReturn();
  // Whether the terminal has echoed the line typed on standard input to
  // standard output already.
  bool TypedLineShown() const;

 private:
  // Bytes that a stream terminal shows as they are, with CR LF as LF where
  // the terminal adds the CR itself.
  void WriteLineEnds(std::span<const std::uint8_t> bytes);
  void WriteGlyph(std::uint8_t code);
  void BufferStdout(std::span<const std::uint8_t> bytes) { buffer_.Append(bytes); }

  OutputBuffer& buffer_;
  // Standard output is a stream terminal that adds CR to each LF: a CR
  // before LF is left out, held back while the next byte is not known.
  bool stdout_adds_returns_ = false;
  bool return_held_ = false;
  // Standard output is a terminal that is not the console (a stream
  // terminal): every code but the line ends, the tab and the bell reaches it
  // as its glyph, in UTF-8 when the locale says so, never as a control byte.
  bool stdout_shows_glyphs_ = false;
  bool stdout_utf8_ = false;
  // Standard input is the terminal of standard output, which may echo.
  bool stdin_echoes_to_stdout_ = false;
};

}  // namespace digipat
