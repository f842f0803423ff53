// CommandLine: the options, read with getopt_long, and the refusal, usage and version texts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace digipat {

constexpr int kExitUsage = 2;  // a command line the program does not take
constexpr int kMinRate = 1;
constexpr int kMaxRate = 100000;
constexpr int kMinSeed = -32768;
constexpr int kMaxSeed = 32767;

// What the command line asks for.
struct CommandLine {
  enum class Action : unsigned char { kRun, kHelp, kVersion, kRefuse };
  Action action = Action::kRun;
  int rate = 0;                      // presentations a second; 0: as fast as the run goes
  std::string printer_file;          // "": no printer behind the echo
  std::optional<std::int16_t> seed;  // nothing: the seed is asked for
  std::string trace_file;            // "": no trace of the presentations
  bool view = false;                 // the teaching view and the glyph editor
  std::string weights_file;          // "": no file of the weights
  std::string refusal;  // for kRefuse: the message, as in "invalid option -- 'x'", controls escaped
};

// Reads the arguments after the program's name with the C library's
// getopt_long: -h/--help, -V/--version, --rate N, --printer FILE, --seed N,
// --trace FILE, --view and --weights FILE (a value also after '=', as in
// --rate=N); a long option may be cut to a unique prefix, and "--" ends the
// options. The program takes no operands.
//
// Options count in order, as in GNU programs: the first --help or --version
// answers and the rest of the line is not looked at; the first bad option or
// value refuses the line; an operand refuses it only once every option has
// been read, so "digipat foo --help" shows the usage. Of a repeated option
// with a value, the last counts. A line that would run is refused last when
// two output file options (--printer, --trace, --weights) name the same file, through
// links or not, existing or not.
//
// Writes nothing; it looks at the file system only for the output files. It uses getopt's global
// state (reset on every call), so it must not run on two threads at once.
CommandLine ReadCommandLine(std::span<const char* const> arguments);

// What standard error shows of a refusal, after "digipat: ": its message and
// a line that points to --help (with no line feed after it).
std::string RefusalReport(std::string_view refusal);

// The text of --help and of --version, each ending in a line feed.
std::string UsageText();
std::string VersionText();

}  // namespace digipat
