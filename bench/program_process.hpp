// ProcessRun: the built program run as a process of its own, redirected or on a pseudo-terminal.
#pragma once

#include <cstddef>
#include <string_view>

namespace digipat::bench {

// What one run of the built program cost, as its parent saw it.
struct ProcessRun {
  double cpu_seconds = 0;          // user and system time of the child
  std::size_t terminal_bytes = 0;  // bytes it wrote to the pseudo-terminal
  int status = -1;                 // exit status, or 128 + the signal number
};

// Runs `program` in a session of its own, without a terminal: standard input
// is a pipe that carries `input` and then ends, standard output goes to
// /dev/null.
ProcessRun RunRedirected(const char* program, std::string_view input);

// Runs `program` on a pseudo-terminal of `rows` by `columns`, types `typed`
// once its first question has been drawn, and reads everything it writes
// until it exits.
ProcessRun RunOnTerminal(const char* program, std::string_view typed, int rows, int columns);

}  // namespace digipat::bench
