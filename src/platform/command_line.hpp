#pragma once

#include <span>
#include <string>
#include <string_view>

namespace digipat {

constexpr int kExitUsage = 2;  // a command line the program does not take
constexpr int kMinRate = 1;
constexpr int kMaxRate = 100000;

// What the command line asks for.
struct CommandLine {
  enum class Action : unsigned char { kRun, kHelp, kVersion, kRefuse };
  Action action = Action::kRun;
  int rate = 0;              // presentations a second; 0: as fast as the run goes
  std::string printer_file;  // "": no printer behind the echo
  std::string refusal;       // for kRefuse: what to report, after "digipat: "
};

// Reads the arguments after the program's name: --help, --version,
// --rate N and --printer FILE (also as --rate=N, --printer=FILE). The first
// option or argument it does not take refuses the whole line.
CommandLine ReadCommandLine(std::span<const char* const> arguments);

// The text of --help and of --version, each ending in a line feed.
std::string_view UsageText();
std::string VersionText();

}  // namespace digipat
