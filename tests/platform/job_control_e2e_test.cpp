// The program as a job of an interactive shell: background runs, stops, a break in a loop.
//
// Each test types command lines to bash on a pseudo-terminal and checks what
// the shell and the program did: the files written, the process states, the
// terminal's modes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "display_reference.hpp"
#include "platform/shell_session.hpp"

namespace digipat {
namespace {

using namespace testing;
using namespace std::chrono_literals;

constexpr auto kRunDeadline = 60s;
// Says "modes-kept" when the terminal's modes are those saved in $m; the
// quotes keep the echo of the typed line from saying it.
constexpr std::string_view kCheckModes = "[ \"$(stty -g)\" = \"$m\" ] && echo modes-\"kept\"";

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Files of one test in a folder of its own.
class JobFiles {
 public:
  JobFiles() {
    std::string pattern = ::testing::TempDir() + "digipat-jobs-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~JobFiles() {
    for (const std::string& name : names_) std::remove(Path(name).c_str());
    rmdir(dir_.c_str());
  }
  JobFiles(const JobFiles&) = delete;
  JobFiles& operator=(const JobFiles&) = delete;

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
    Track(name);
    return Path(name);
  }
  // A file that a command will write.
  std::string Track(const std::string& name) {
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
    return Path(name);
  }

 private:
  std::string dir_;
  std::vector<std::string> names_;
};

std::string Dump(const ShellSession& shell) { return shell.Screen().ScreenText(); }

// A redirected run started in the background runs to its end and writes its
// whole stream, without touching the terminal (which would stop the job).
struct BackgroundCase {
  const char* name;
  const char* command;  // with IN and OUT for the files
};

void PrintTo(const BackgroundCase& row, std::ostream* out) { *out << row.name; }

class BackgroundRun : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(BackgroundRun, WritesTheWholeStream) {
  JobFiles files;
  const std::string in = files.Write("in", "0\n");
  const std::string out = files.Track("out");
  ShellSession shell;
  ASSERT_SESSION_STARTED(shell);
  std::string command = GetParam().command;
  command.replace(command.find("IN"), 2, in);
  command.replace(command.find("OUT"), 3, out);
  ASSERT_TRUE(shell.Command("m=$(stty -g)", 0));
  const std::size_t mark = shell.Mark();
  ASSERT_TRUE(shell.Command(command + " wait $!; echo \"status=$?\"", 1));
  ASSERT_TRUE(shell.WaitForPrompt(3, kRunDeadline)) << Dump(shell);
  EXPECT_NE(shell.Since(mark).find("status=0"), std::string_view::npos) << Dump(shell);
  EXPECT_EQ(shell.Since(mark).find("Stopped"), std::string_view::npos) << Dump(shell);
  const std::string stream = FileText(out);
  EXPECT_EQ(stream.size(), SeedZeroStream().size());
  EXPECT_TRUE(stream == SeedZeroStream()) << "the stream differs";
  ASSERT_TRUE(shell.Command(kCheckModes, 2));
  EXPECT_TRUE(shell.WaitForText("modes-kept\r\n", mark, 10s)) << Dump(shell);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, BackgroundRun,
    ::testing::Values(BackgroundCase{"Ampersand", "\"$DIGIPAT\" < IN > OUT &"},
                      BackgroundCase{"Nohup", "nohup \"$DIGIPAT\" < IN > OUT 2>/dev/null &"}),
    [](const ::testing::TestParamInfo<BackgroundCase>& row) {
      return std::string(row.param.name);
    });

// A script without job control starts an asynchronous run in the
// terminal's foreground, with SIGINT ignored: the keys typed meanwhile are
// the script's, and the terminal stays in its line mode.
TEST(ScriptWithoutJobControl, KeepsTheKeysTypedForItsRead) {
  JobFiles files;
  const std::string in = files.Write("in", "0\n");
  const std::string out = files.Track("out");
  const std::string script =
      files.Write("script.sh", "\"$DIGIPAT\" --rate 50 < " + in + " > " + out +
                                   " &\n"
                                   "while [ ! -s " +
                                   out +
                                   " ]; do sleep 0.05; done\n"
                                   "echo script-reads\n"
                                   "read line\n"
                                   "echo \"script got <$line>\"\n"
                                   "kill $!\n"
                                   "wait $!\n");
  ShellSession shell;
  ASSERT_SESSION_STARTED(shell);
  ASSERT_TRUE(shell.Command("bash " + script, 0));
  ASSERT_TRUE(shell.WaitForText("script-reads\r\n")) << Dump(shell);
  shell.Type("hello\r");
  EXPECT_TRUE(shell.WaitForText("script got <hello>", 0, 10s)) << Dump(shell);
  EXPECT_TRUE(shell.WaitForPrompt(2, 20s)) << Dump(shell);
}

// Ctrl+Z, bg and fg during a redirected run in the foreground: in the
// background it goes on writing and leaves the terminal's modes alone; back
// in the foreground (fg sends no SIGCONT to a running job) it sets raw mode
// again and Ctrl+C breaks it.
TEST(RedirectedRunAsAJob, GoesOnInTheBackgroundAndComesBack) {
  JobFiles files;
  const std::string in = files.Write("in", "0\n");
  const std::string out = files.Track("out");
  ShellSession shell;
  ASSERT_SESSION_STARTED(shell);
  ASSERT_TRUE(shell.Command("m=$(stty -g)", 0));
  ASSERT_TRUE(shell.Command("\"$DIGIPAT\" --rate 50 < " + in + " > " + out, 1));
  ASSERT_TRUE(shell.WaitFor([&] {
    return FileText(out).find("Pass number") != std::string::npos && shell.TerminalRaw();
  })) << Dump(shell);
  const std::optional<pid_t> program = shell.FindProcess("digipat");
  ASSERT_TRUE(program.has_value());

  shell.Type("\x1a");
  ASSERT_TRUE(shell.Command("bg", 2)) << Dump(shell);
  const std::size_t written = FileText(out).size();
  EXPECT_TRUE(shell.WaitFor([&] { return FileText(out).size() > written + 10'000; }, 20s))
      << "no output in the background; state " << ShellSession::ProcessState(*program);
  EXPECT_NE(ShellSession::ProcessState(*program), 'T');
  std::size_t mark = shell.Mark();
  ASSERT_TRUE(shell.Command(kCheckModes, 3));
  EXPECT_TRUE(shell.WaitForText("modes-kept\r\n", mark, 10s)) << Dump(shell);

  ASSERT_TRUE(shell.Command("fg", 4));
  EXPECT_TRUE(shell.WaitFor([&] { return shell.TerminalRaw(); })) << "not raw again";
  shell.Type("\x03");
  mark = shell.Mark();
  ASSERT_TRUE(shell.Command("echo \"status=$?\"", 5));
  EXPECT_TRUE(shell.WaitForText("status=130", mark)) << Dump(shell);
  mark = shell.Mark();
  ASSERT_TRUE(shell.Command(kCheckModes, 6));
  EXPECT_TRUE(shell.WaitForText("modes-kept\r\n", mark, 10s)) << Dump(shell);
}

// A break ends the run by SIGINT, so the shell's loop that runs it stops too:
// the interactive shell's own loop, and a non-interactive bash's, which stops
// only when it got the SIGINT as well (the program sends a typed Ctrl+C to
// its foreground job, as the terminal would outside raw mode). A SIGINT sent
// to the program alone reaches nobody else, even after a Ctrl+C that only
// ended a hold: that loop goes on, as it would outside raw mode. Each run
// echoes "run N ended" after it, which a loop that goes on shows.
struct LoopBreak {
  const char* name;
  const char* command;
  // The program is where the break is to come.
  bool (*ready)(ShellSession& shell);
  // The break, and what the program then waits for.
  void (*stop)(ShellSession& shell, pid_t program);
  bool loop_stops = true;
  bool sends_signals = false;  // from outside, to the program or its job
};

void PrintTo(const LoopBreak& row, std::ostream* out) { *out << row.name; }

bool Training(ShellSession& shell) {
  return shell.Screen().RowText(12).starts_with("Pass number") && shell.TerminalRaw();
}
bool EditorShown(ShellSession& shell) {
  return shell.Screen().RowText(14).starts_with("Your glyph") && shell.TerminalRaw();
}
bool RawMode(ShellSession& shell) { return shell.TerminalRaw(); }
bool SeedAsked(ShellSession& shell) {
  return RowStartsWith(shell.Screen(), 1, kSeedPrompt) && shell.TerminalRaw();
}

void TypeCtrlC(ShellSession& shell, pid_t /*program*/) { shell.Type("\x03"); }
void TypeAKeyAtTheKeyWait(ShellSession& shell) {
  ASSERT_TRUE(shell.WaitFor([&] { return FindRow(shell.Screen(), "Hit any key").has_value(); }))
      << Dump(shell);
  shell.Type("q");
}
void TypeCtrlCThenAKeyAtTheKeyWait(ShellSession& shell, pid_t /*program*/) {
  shell.Type("\x03");
  TypeAKeyAtTheKeyWait(shell);
}
void SignalTheJob(ShellSession& /*shell*/, pid_t program) { kill(-getpgid(program), SIGINT); }
void EndAHoldByCtrlCThenSignalTheProgram(ShellSession& shell, pid_t program) {
  const auto held = [&] {
    return FindRow(shell.Screen(), "Held: . step, any key resumes").has_value();
  };
  shell.Type("\x13");
  ASSERT_TRUE(shell.WaitFor(held)) << Dump(shell);
  shell.Type("\x03");
  ASSERT_TRUE(shell.WaitFor([&] { return !held(); })) << Dump(shell);
  kill(program, SIGINT);
  TypeAKeyAtTheKeyWait(shell);
}

class BreakInAShellLoop : public ::testing::TestWithParam<LoopBreak> {};

TEST_P(BreakInAShellLoop, StopsTheLoopWhenTheJobGotSigint) {
  if (GetParam().sends_signals && kSignalsMayBeLost) GTEST_SKIP() << "signals from outside";
  ShellSession shell;
  ASSERT_SESSION_STARTED(shell);
  ASSERT_TRUE(shell.Command(GetParam().command, 0));
  std::optional<pid_t> program;
  ASSERT_TRUE(shell.WaitFor(
      [&] {
        program = shell.FindProcess("digipat");
        return program.has_value() && GetParam().ready(shell);
      },
      120s))
      << Dump(shell);
  const std::size_t mark = shell.Mark();
  GetParam().stop(shell, *program);
  ASSERT_TRUE(shell.WaitFor(
      [&] {
        return shell.Prompts() >= 2 || shell.Since(mark).find("ended") != std::string_view::npos;
      },
      kRunDeadline))
      << Dump(shell);
  if (!GetParam().loop_stops) {
    EXPECT_NE(shell.Since(mark).find("run 1 ended"), std::string_view::npos) << Dump(shell);
    return;
  }
  EXPECT_EQ(shell.Since(mark).find("ended"), std::string_view::npos) << Dump(shell);
  ASSERT_TRUE(shell.Command("echo \"status=$?\"", 1));
  EXPECT_TRUE(shell.WaitForText("status=130", mark)) << Dump(shell);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, BreakInAShellLoop,
    ::testing::Values(
        LoopBreak{"CtrlCInTheShellsOwnLoop",
                  "for s in 1 2 3; do printf '%s\\n' $s | \"$DIGIPAT\" --rate 50 > /dev/null; "
                  "echo \"run $s ended\"; done",
                  RawMode, TypeCtrlC},
        LoopBreak{"CtrlCAtTheSeedPromptInABashScriptsLoop",
                  "bash -c 'for i in 1 2 3; do \"$DIGIPAT\"; echo \"run $i ended\"; done'",
                  SeedAsked, TypeCtrlCThenAKeyAtTheKeyWait},
        LoopBreak{"CtrlCInABashScriptsLoop",
                  "bash -c 'for i in 1 2 3; do \"$DIGIPAT\" --seed 0 --rate 200; "
                  "echo \"run $i ended\"; done'",
                  Training, TypeCtrlCThenAKeyAtTheKeyWait},
        LoopBreak{"CtrlCInTheGlyphEditor",
                  "bash -c 'for i in 1 2 3; do \"$DIGIPAT\" --seed 0 --view; "
                  "echo \"run $i ended\"; done'",
                  EditorShown, TypeCtrlC},
        LoopBreak{"SigintToTheJobInTheGlyphEditor",
                  "bash -c 'for i in 1 2 3; do \"$DIGIPAT\" --seed 0 --view; "
                  "echo \"run $i ended\"; done'",
                  EditorShown, SignalTheJob, true, true},
        LoopBreak{"SigintToTheProgramAloneAfterCtrlCEndedAHold",
                  "bash -c 'for i in 1 2 3; do \"$DIGIPAT\" --seed 0 --rate 200 --view; "
                  "echo \"run $i ended\"; done'",
                  Training, EndAHoldByCtrlCThenSignalTheProgram, false, true}),
    [](const ::testing::TestParamInfo<LoopBreak>& row) { return std::string(row.param.name); });

// Run by a wrapper script, the program is a grandchild of the shell, which
// sees the job stopped as soon as the script is: its fg may come while the
// program is still putting the terminal back for the stop.
TEST(ProgramUnderAWrapperScript, ComesBackFromEveryStop) {
  constexpr int kTries = 50;
  JobFiles files;
  const std::string wrapper = files.Write("wrapper.sh", "\"$DIGIPAT\"\n");
  ShellSession shell;
  ASSERT_SESSION_STARTED(shell);
  ASSERT_TRUE(shell.Command("m=$(stty -g)", 0));
  ASSERT_TRUE(shell.Command("sh " + wrapper, 1));
  const auto typed = [&](std::size_t count) {
    const VtScreen& vt = shell.Screen();
    const std::string line = vt.RowText(1).substr(kSeedPrompt.size()) + vt.RowText(2);
    return RowStartsWith(vt, 1, kSeedPrompt) &&
           static_cast<std::size_t>(std::count(line.begin(), line.end(), 'q')) == count;
  };
  ASSERT_TRUE(shell.WaitFor([&] { return typed(0) && shell.TerminalRaw(); })) << Dump(shell);
  const std::optional<pid_t> program = shell.FindProcess("digipat");
  ASSERT_TRUE(program.has_value());
  for (int i = 1; i <= kTries; ++i) {
    SCOPED_TRACE("try " + std::to_string(i));
    const std::size_t prompts = shell.Prompts();
    shell.Type("\x1a");
    ASSERT_TRUE(shell.WaitFor([&] {
      return ShellSession::ProcessState(*program) == 'T' && shell.Prompts() > prompts;
    })) << "state "
        << ShellSession::ProcessState(*program) << "\n"
        << Dump(shell);
    shell.Type("fg\r");
    shell.Type("q");  // taken once the program has the terminal again
    ASSERT_TRUE(shell.WaitFor(
        [&] { return typed(static_cast<std::size_t>(i)) && shell.TerminalRaw(); }, 20s))
        << "state " << ShellSession::ProcessState(*program) << "\n"
        << Dump(shell);
  }
  const std::size_t prompts = shell.Prompts();
  shell.Type("\x03");
  ASSERT_TRUE(shell.WaitFor([&] { return FindRow(shell.Screen(), "Hit any key").has_value(); }))
      << Dump(shell);
  shell.Type("q");
  EXPECT_TRUE(shell.WaitFor([&] { return ShellSession::ProcessState(*program) == '?'; }));
  const std::size_t mark = shell.Mark();
  ASSERT_TRUE(shell.Command(kCheckModes, prompts));
  EXPECT_TRUE(shell.WaitForText("modes-kept\r\n", mark, 10s)) << Dump(shell);
}

}  // namespace
}  // namespace digipat
