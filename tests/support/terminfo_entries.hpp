// Terminal descriptions of the tests' own, compiled into a folder of their own.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace digipat::testing {

// The entries, in terminfo source form: an ANSI terminal of no known family,
// one that names its synchronized output, three whose cursor shape takes a
// string parameter, and one placed by VT52 sequences.
inline constexpr const char* kTestEntries =
    "digipat-ansi|an ANSI terminal of no known family,\n"
    "\tam, cols#80, lines#25, colors#8,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH, clear=\\E[H\\E[2J,\n"
    "\tcivis=\\E[?25l, cnorm=\\E[?25h,\n"
    "\tSs=\\E[%p1%d q, Se=\\E[0 q,\n"
    "digipat-sync|an ANSI terminal that names its synchronized output,\n"
    "\tSync=\\E[?2026%?%p1%{1}%-%tl%eh%;, use=digipat-ansi,\n"
    "digipat-string-shape|a cursor shape of a string parameter,\n"
    "\tSs=\\E[%p1%s q, use=digipat-ansi,\n"
    "digipat-length-shape|a cursor shape of a string's length,\n"
    "\tSs=\\E[%p1%l%d q, use=digipat-ansi,\n"
    "digipat-string-sync|synchronized output of a string parameter,\n"
    "\tSync=\\E[?2026%p1%:-3s, Ss=\\E[%p1%:-3s q, use=digipat-ansi,\n"
    "digipat-vt52|a terminal placed by VT52 sequences,\n"
    "\tam, cols#80, lines#24,\n"
    "\tcup=\\EY%p1%' '%+%c%p2%' '%+%c, clear=\\EH\\EJ,\n"
    "\tcub1=^H, cud1=\\EB, cuf1=\\EC, cuu1=\\EA, home=\\EH,\n";

// The folder (for TERMINFO) that holds the entries once they are compiled.
inline std::string TestTerminfoFolder() {
  return "/tmp/digipat_terminfo_" + std::to_string(getpid());
}

// Compiles the entries into TestTerminfoFolder() with tic, once per process,
// and removes the folder when the process ends; false when tic is missing or
// fails.
inline bool CompileTestEntries() {
  struct RemovedAtExit {
    ~RemovedAtExit() {
      std::error_code ignored;
      std::filesystem::remove_all(TestTerminfoFolder(), ignored);
    }
  };
  static const RemovedAtExit kRemoved;
  static const bool kCompiled = [] {
    const std::string folder = TestTerminfoFolder();
    const std::string source = folder + ".src";
    std::ofstream(source) << kTestEntries;
    const std::string command = "tic -x -o " + folder + " " + source + " >/dev/null 2>&1";
    const bool done = std::system(command.c_str()) == 0;
    std::remove(source.c_str());
    return done;
  }();
  return kCompiled;
}

}  // namespace digipat::testing
