// TextOutput: characters to the screen, to redirected standard output, to the printer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console_host.hpp"
#include "console/screen.hpp"
#include "print/print_target.hpp"
#include "runtime/key_events.hpp"

namespace digipat {

// The character output of print statements, prompts and line-input messages:
// to the Screen, or as bytes to standard output when that is redirected (with
// a column count of its own), and to the printer while printer echo is on.
// Whether standard output is the console is taken from the host when the
// output is made: it stays so for the whole run.
class TextOutput : public PrintTarget {
 public:
  TextOutput(Screen& screen, ConsoleHost& host, const KeyEvents& events, PrinterDevice* printer);

  void PutChar(std::uint8_t code) override;
  void PutString(std::string_view text) override;
  void NewLine() override;

  // The column print formatting works with: the screen's, or the redirected
  // stream's own count.
  int CursorColumn() const override;
  int ScreenWidth() const override;

  // Writes the accepted typed line to standard output (when redirected) and
  // to the printer (while echo is on), as the line input does on Enter; then,
  // when `new_line`, ends the line. A terminal that has shown the typed line
  // with its end already (the host's TypedLineShown) gets neither again.
  void EchoAcceptedLine(std::string_view line, bool new_line);

  // Redirected standard output reaches the host a line at a time: this hands
  // on the start of a line that has not ended yet (before the program waits
  // for input, and at the end of the run). The host decides when it is written.
  void HandOnPartialLine() { HandOnStdout(); }

 private:
  static constexpr std::size_t kStdoutLineCapacity = 256;

  // Redirected standard output: carriage return and line feed become 13, 10.
  void WriteToStdout(std::string_view text);
  void BufferStdout(std::string_view bytes);
  // What the line buffer holds goes to the host's WriteStdout.
  void HandOnStdout();
  // Carriage return becomes 13, 10; `end_line` adds one more line end.
  // Raises "Device I/O error" when the printer refuses a write.
  void WriteToPrinter(std::string_view text, bool end_line);

  Screen& screen_;
  ConsoleHost& host_;
  const KeyEvents& events_;
  PrinterDevice* printer_;
  bool stdout_is_console_;
  int stream_column_ = 1;
  std::array<std::uint8_t, kStdoutLineCapacity> stdout_line_{};
  std::size_t stdout_length_ = 0;
};

}  // namespace digipat
