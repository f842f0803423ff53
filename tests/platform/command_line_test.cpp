// Tests of the command line: the options, the refusals, the usage and the version texts.
#include "platform/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace digipat {
namespace {

// The arguments leave out the program name, so Read({}) is a run with nothing after the command.
// The span only borrows the vector's array. In a call such as Read({"-V"}) the temporary vector
// lives until the full expression ends, which covers the whole parse.
CommandLine Read(const std::vector<const char*>& arguments) {
  return ReadCommandLine(std::span<const char* const>(arguments.data(), arguments.size()));
}

// Brackets around each argument keep empty and blank-padded ones visible in a failure message:
// {"--rate", " 5"} becomes "digipat [--rate] [ 5]".
std::string Joined(const std::vector<const char*>& arguments) {
  std::string text = "digipat";
  // The first piece has to be a std::string: a literal and a const char* are both pointers and
  // cannot be added.
  for (const char* argument : arguments) text += std::string(" [") + argument + "]";
  return text;
}

using Action = CommandLine::Action;

// Long options may be shortened to any prefix that fits just one name: "--p" can only be
// --printer, while --view and --version need "--vi" and "--ve" to be told apart. When an option is
// repeated, the last value counts.
TEST(CommandLine, OptionsThatRunAndThatAnswer) {
  const struct {
    std::vector<const char*> arguments;
    Action action;
    // 0 stands for no --rate given. It cannot be confused with a typed value, because "--rate 0"
    // is refused.
    int rate;
    // Empty means that no --printer was given; an empty name typed by the user is refused instead.
    std::string printer;
  } cases[] = {
      {{}, Action::kRun, 0, ""},
      {{"--rate", "10"}, Action::kRun, 10, ""},
      {{"--rate=100000"}, Action::kRun, 100000, ""},
      {{"--rate", "1", "--printer", "out.txt"}, Action::kRun, 1, "out.txt"},
      {{"--rat", "20"}, Action::kRun, 20, ""},
      {{"--r=7"}, Action::kRun, 7, ""},
      {{"--p", "f"}, Action::kRun, 0, "f"},
      {{"--printer=-"}, Action::kRun, 0, "-"},
      {{"--printer", "--help"}, Action::kRun, 0, "--help"},  // a value is taken as it is
      {{"--rate", "3", "--rate=4"}, Action::kRun, 4, ""},
      {{"--printer", "a", "--printer", "b"}, Action::kRun, 0, "b"},
      {{"--"}, Action::kRun, 0, ""},
      {{"--rate", "5", "--"}, Action::kRun, 5, ""},
      {{"-h"}, Action::kHelp, 0, ""},
      {{"--help"}, Action::kHelp, 0, ""},
      {{"--he"}, Action::kHelp, 0, ""},
      {{"-V"}, Action::kVersion, 0, ""},
      {{"--version"}, Action::kVersion, 0, ""},
      {{"--vers"}, Action::kVersion, 0, ""},
      // The first answer wins, and nothing after it is looked at.
      {{"--version", "--help"}, Action::kVersion, 0, ""},
      {{"--help", "--version"}, Action::kHelp, 0, ""},
      {{"-Vh"}, Action::kVersion, 0, ""},
      {{"-hx"}, Action::kHelp, 0, ""},
      {{"--help", "--foo"}, Action::kHelp, 0, ""},
      {{"--help", "--rate", "abc"}, Action::kHelp, 0, ""},
      // An operand refuses only after every option has been read.
      {{"--help", "extra"}, Action::kHelp, 0, ""},
      {{"extra", "--help"}, Action::kHelp, 0, ""},
  };
  for (const auto& c : cases) {
    const CommandLine line = Read(c.arguments);
    // The refusal goes into the message so that a row that was unexpectedly refused shows why.
    EXPECT_EQ(line.action, c.action) << Joined(c.arguments) << ": " << line.refusal;
    EXPECT_EQ(line.rate, c.rate) << Joined(c.arguments);
    EXPECT_EQ(line.printer_file, c.printer) << Joined(c.arguments);
  }
}

// The rows also fix which problem is reported when there are several. A bad option or value stops
// the parse where it stands, so "--rate abc --help" is refused before the help is reached.
// Operands wait until the options are done: "foo -x" reports the x, and "a b" names only the first
// operand.
TEST(CommandLine, RefusalsNameWhatWasWrong) {
  const struct {
    std::vector<const char*> arguments;
    // The whole text is compared, so any change of wording must be made here too. Control bytes
    // are expected as visible characters: the single byte 0x1b comes back as the four characters
    // \x1b. Some inputs in the table are split into two literals because a hex escape takes every
    // hex digit that follows it; "\x9b2J" in one piece would read the 2 as part of the number.
    std::string refusal;
  } cases[] = {
      {{"--rate", "abc"}, "invalid rate 'abc' (1 to 100000)"},
      {{"--rate", "0"}, "invalid rate '0' (1 to 100000)"},
      {{"--rate", "100001"}, "invalid rate '100001' (1 to 100000)"},
      {{"--rate", "99999999999"}, "invalid rate '99999999999' (1 to 100000)"},
      {{"--rate", ""}, "invalid rate '' (1 to 100000)"},
      {{"--rate="}, "invalid rate '' (1 to 100000)"},
      {{"--rate", "12x"}, "invalid rate '12x' (1 to 100000)"},
      {{"--rate", " 5"}, "invalid rate ' 5' (1 to 100000)"},
      {{"--rate", "-5"}, "invalid rate '-5' (1 to 100000)"},
      {{"--rate", "+5"}, "invalid rate '+5' (1 to 100000)"},
      {{"--rate", "--help"}, "invalid rate '--help' (1 to 100000)"},
      {{"--rate", "abc", "--help"}, "invalid rate 'abc' (1 to 100000)"},
      {{"--help=x"}, "option '--help' doesn't allow an argument"},
      {{"--version=1"}, "option '--version' doesn't allow an argument"},
      {{"--he=x"}, "option '--help' doesn't allow an argument"},
      {{"--foo"}, "unrecognized option '--foo'"},
      {{"--foo=3"}, "unrecognized option '--foo=3'"},
      {{"--rates", "3"}, "unrecognized option '--rates'"},
      {{"---rate", "3"}, "unrecognized option '---rate'"},
      // An empty name is a prefix of every option.
      {{"--=x"},
       "option '--=x' is ambiguous; possibilities: '--rate' '--printer' '--seed' '--trace' "
       "'--view' '--weights' "
       "'--help' '--version'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-xh"}, "invalid option -- 'x'"},
      {{"-x", "--help"}, "invalid option -- 'x'"},
      {{"foo", "-x"}, "invalid option -- 'x'"},
      {{"--rate"}, "option '--rate' requires an argument"},
      {{"--rat"}, "option '--rate' requires an argument"},
      {{"--printer"}, "option '--printer' requires an argument"},
      {{"--printer", ""}, "invalid printer file ''"},
      {{"--printer="}, "invalid printer file ''"},
      {{"foo"}, "extra operand 'foo'"},
      {{"-"}, "extra operand '-'"},
      {{"a", "b"}, "extra operand 'a'"},
      {{"--rate", "9", "12"}, "extra operand '12'"},
      {{"--", "foo"}, "extra operand 'foo'"},
      {{"--", "--rate"}, "extra operand '--rate'"},
      {{"foo", "--", "bar"}, "extra operand 'foo'"},
      // What the user typed reaches a terminal without its control bytes.
      {{"\x1b[31m"}, "extra operand '\\x1b[31m'"},
      {{"--\x1b]0;x\x07"}, "unrecognized option '--\\x1b]0;x\\x07'"},
      {{"--rate", "1\x7f"}, "invalid rate '1\\x7f' (1 to 100000)"},
      {{"-\x01"}, "invalid option -- '\\x01'"},
      // C1 controls too, raw and in UTF-8; printable UTF-8 is kept.
      {{"--rate=\xc2\x9b"
        "2J"},
       "invalid rate '\\xc2\\x9b2J' (1 to 100000)"},
      {{"--seed",
        "\x9b"
        "2J"},
       "invalid seed '\\x9b2J' (-32768 to 32767)"},
      {{"\xc2\x9d"
        "0;x\xc2\x9c"},
       R"(extra operand '\xc2\x9d0;x\xc2\x9c')"},
      {{"caf\xc3\xa9"}, "extra operand 'caf\xc3\xa9'"},
      // Two output files that are one, however they are named.
      {{"--trace", "t.csv", "--printer", "t.csv"},
       "--printer 't.csv' and --trace 't.csv' name the same file"},
      {{"--printer", "./t.csv", "--trace=t.csv"},
       "--printer './t.csv' and --trace 't.csv' name the same file"},
      {{"--trace", "/tmp/digipat-never.csv", "--printer", "/tmp/../tmp/digipat-never.csv"},
       "--printer '/tmp/../tmp/digipat-never.csv' and --trace '/tmp/digipat-never.csv' name the "
       "same file"},
      {{"--trace", "t\x1b.csv", "--printer", "./t\x1b.csv"},
       "--printer './t\\x1b.csv' and --trace 't\\x1b.csv' name the same file"},
      {{"--weights", "t.csv", "--trace", "./t.csv"},
       "--trace './t.csv' and --weights 't.csv' name the same file"},
      {{"--printer=w.csv", "--w", "w.csv"},
       "--printer 'w.csv' and --weights 'w.csv' name the same file"},
  };
  ::testing::internal::CaptureStderr();
  // The checks in this loop are EXPECTs, which do not return, so a failing row still lets the loop
  // reach the end of the capture begun above.
  for (const auto& c : cases) {
    const CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.action, Action::kRefuse) << Joined(c.arguments);
    EXPECT_EQ(line.refusal, c.refusal) << Joined(c.arguments);
  }
  // The parse hands its refusal back and prints nothing itself. getopt writes messages of its own
  // to standard error unless told not to, and this would catch them.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(CommandLine, SeedTraceViewAndWeights) {
  const struct {
    std::vector<const char*> arguments;
    // Optional, because 0 is a valid seed: nullopt means that no --seed was given, whereas "--seed
    // 0" and "--seed -0" both give 0.
    std::optional<std::int16_t> seed;
    std::string trace;
    bool view;
    // An earlier value that was replaced no longer counts: with "--weights=a --weights b --trace
    // a" the files are b and a, so they do not clash.
    std::string weights;
  } runs[] = {
      {{}, std::nullopt, "", false, ""},
      {{"--seed", "0"}, 0, "", false, ""},
      {{"--seed=-32768"}, -32768, "", false, ""},
      {{"--seed", "32767", "--view"}, 32767, "", true, ""},
      {{"--seed", "-0"}, 0, "", false, ""},
      {{"--seed", "5", "--seed", "7"}, 7, "", false, ""},
      {{"--trace", "t.csv", "--vi"}, std::nullopt, "t.csv", true, ""},
      {{"--trace=a", "--trace", "b"}, std::nullopt, "b", false, ""},
      {{"--trace", "t.csv", "--printer", "p.txt"}, std::nullopt, "t.csv", false, ""},
      // The refusal of one file for both looks at the last value of each.
      {{"--trace", "x", "--printer", "x", "--trace", "y"}, std::nullopt, "y", false, ""},
      {{"--weights", "w.csv", "--trace", "t.csv"}, std::nullopt, "t.csv", false, "w.csv"},
      {{"--weights=a", "--weights", "b", "--trace", "a"}, std::nullopt, "a", false, "b"},
  };
  for (const auto& c : runs) {
    const CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.action, Action::kRun) << Joined(c.arguments) << line.refusal;
    EXPECT_EQ(line.seed, c.seed) << Joined(c.arguments);
    EXPECT_EQ(line.trace_file, c.trace) << Joined(c.arguments);
    EXPECT_EQ(line.view, c.view) << Joined(c.arguments);
    EXPECT_EQ(line.weights_file, c.weights) << Joined(c.arguments);
  }
  // Seeds just outside either end, and far outside it, must be refused rather than cut to 16 bits.
  // Cut down, 32768 would become -32768 and 99999999999 would become -6145, both valid seeds. A
  // leading plus sign or blank is refused as well, though the C library's number functions accept
  // them.
  const struct {
    std::vector<const char*> arguments;
    std::string refusal;
  } refusals[] = {
      {{"--seed", "32768"}, "invalid seed '32768' (-32768 to 32767)"},
      {{"--seed", "-32769"}, "invalid seed '-32769' (-32768 to 32767)"},
      {{"--seed", "1.5"}, "invalid seed '1.5' (-32768 to 32767)"},
      {{"--seed", "1e3"}, "invalid seed '1e3' (-32768 to 32767)"},
      {{"--seed", "+3"}, "invalid seed '+3' (-32768 to 32767)"},
      {{"--seed", " 3"}, "invalid seed ' 3' (-32768 to 32767)"},
      {{"--seed", ""}, "invalid seed '' (-32768 to 32767)"},
      {{"--seed", "99999999999"}, "invalid seed '99999999999' (-32768 to 32767)"},
      {{"--seed", "-99999999999"}, "invalid seed '-99999999999' (-32768 to 32767)"},
      {{"--seed"}, "option '--seed' requires an argument"},
      {{"--trace", ""}, "invalid trace file ''"},
      {{"--trace"}, "option '--trace' requires an argument"},
      {{"--view=1"}, "option '--view' doesn't allow an argument"},
      {{"--weights", ""}, "invalid weights file ''"},
      {{"--weights"}, "option '--weights' requires an argument"},
  };
  for (const auto& c : refusals) {
    const CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.action, Action::kRefuse) << Joined(c.arguments);
    EXPECT_EQ(line.refusal, c.refusal) << Joined(c.arguments);
  }
}

// A parse that stopped inside a group of short options leaves getopt in the
// middle of it; the next parse must start afresh.
TEST(CommandLine, ReadsAfreshAfterAParseStoppedInsideAGroup) {
  // The order of these four calls matters, since each one starts from what the one before left
  // behind. Here the parse stops at h with the x still unread; if that x carried over, the next
  // call would refuse it as an invalid option.
  EXPECT_EQ(Read({"-hx"}).action, Action::kHelp);
  EXPECT_EQ(Read({"-V"}).action, Action::kVersion);
  EXPECT_EQ(Read({"-Vx"}).action, Action::kVersion);
  // With no arguments at all there is nothing to replace the x left over from "-Vx", so only a
  // real restart gives a plain run.
  EXPECT_EQ(Read({}).action, Action::kRun);
}

// The environment that makes the C library stop at the first operand
// changes nothing.
TEST(CommandLine, OperandsCountTheSameWhateverTheEnvironment) {
  // The last argument overwrites any value already set. Without the variable in place the checks
  // below would prove nothing, hence the ASSERT.
  ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
  // Had the parse stopped at the operand, --help would go unseen and "extra" would be refused.
  EXPECT_EQ(Read({"extra", "--help"}).action, Action::kHelp);
  // The 5 is taken as the value of --rate, which leaves "extra" as the one operand to report.
  const CommandLine line = Read({"extra", "--rate", "5"});
  EXPECT_EQ(line.refusal, "extra operand 'extra'");
  // The environment belongs to the whole process, so the variable must not stay set for the tests
  // that run after this one.
  unsetenv("POSIXLY_CORRECT");
}

// The hint is added on a second line, and the report ends without a newline.
TEST(CommandLine, RefusalReportPointsToHelp) {
  EXPECT_EQ(RefusalReport("invalid option -- 'x'"),
            "invalid option -- 'x'\nTry 'digipat --help' for more information.");
}

TEST(CommandLine, UsageTextNamesEveryFormAndFitsTheScreen) {
  const std::string usage = UsageText();
  EXPECT_TRUE(usage.starts_with("Usage: digipat [OPTION]...\n")) << usage;
  EXPECT_TRUE(usage.ends_with("\n"));
  for (const char* form : {"--rate N", "--printer FILE", "-h, --help", "-V, --version", "'--'"}) {
    EXPECT_NE(usage.find(form), std::string::npos) << form;
  }
  // Built from the limits themselves, so the usage text has to follow when they change. The
  // refusal tables above spell the range out as "(1 to 100000)" and would need editing by hand.
  const std::string range =
      "(" + std::to_string(kMinRate) + " to " + std::to_string(kMaxRate) + ")";
  EXPECT_NE(usage.find(range), std::string::npos) << range;
  std::istringstream lines(usage);
  // getline drops the newline, so a row may hold at most 79 bytes, which keeps it clear of the
  // last column of an 80-column screen.
  for (std::string row; std::getline(lines, row);) EXPECT_LT(row.size(), 80U) << row;
}

// DIGIPAT_VERSION must expand to a string literal, because it is joined to its neighbours at
// compile time. Unlike the usage text, this one is compared in full, down to the final newline.
TEST(CommandLine, VersionTextIsVersionCopyrightAndLicence) {
  EXPECT_EQ(VersionText(), "digipat " DIGIPAT_VERSION
                           "\n"
                           "Copyright (C) 2026 the digipat developers\n"
                           "License MIT: <https://opensource.org/license/mit>\n");
}

}  // namespace
}  // namespace digipat
