// Finding the console: the terminal the screen goes to and the keys come from, or none.
#pragma once

#include "terminal/terminal_capabilities.hpp"

namespace digipat {

// Where the console is: the screen goes to standard output's terminal when it
// is one, else to /dev/tty when that opens, through a non-blocking
// descriptor of the program's own; keys come from standard input when it is
// that terminal, else from the tty. Without any terminal, or when TERM is
// unset, empty or "dumb", or names an entry whose cursor addressing is not
// the ANSI one, or when neither stream is a terminal and SIGINT is ignored
// (an asynchronous command of a script), the run is headless:
// standard input and output are byte streams, a terminal among them left in
// its own line mode.
struct ConsoleFiles {
  int screen_fd = -1;      // -1: headless
  int keyboard_fd = -1;    // the terminal the keys are read from
  int opened_tty_fd = -1;  // /dev/tty when this process opened it
  // Standard output's terminal opened anew for the screen (-1: the screen
  // writes to standard output itself, as no descriptor of its own opened).
  int opened_screen_fd = -1;
  bool stdin_is_console = false;
  bool stdout_is_console = false;
  // Read from the terminal's entry once the screen is found.
  TerminalCapabilities capabilities{};
};

ConsoleFiles FindConsole();

// Whether `a` and `b` are one terminal device.
bool SameTerminal(int a, int b);

// A descriptor of the program's own on the terminal of `fd`, whose writes may
// wait in poll() and be given up without making the shared one non-blocking;
// -1 when none opens.
int OpenTerminalAnew(int fd);

// Glyphs and keys are UTF-8 on a terminal whose locale says so; false for
// `fd` -1.
bool Utf8Terminal(int fd);

}  // namespace digipat
