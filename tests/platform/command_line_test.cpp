#include "platform/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace digipat {
namespace {

CommandLine Read(const std::vector<const char*>& arguments) {
  return ReadCommandLine(std::span<const char* const>(arguments.data(), arguments.size()));
}

using Action = CommandLine::Action;

TEST(CommandLine, OptionsThatRunAndThatAnswer) {
  const struct {
    std::vector<const char*> arguments;
    Action action;
    int rate;
    std::string printer;
  } cases[] = {
      {{}, Action::kRun, 0, ""},
      {{"--rate", "10"}, Action::kRun, 10, ""},
      {{"--rate=100000"}, Action::kRun, 100000, ""},
      {{"--rate", "1", "--printer", "out.txt"}, Action::kRun, 1, "out.txt"},
      {{"--printer=-"}, Action::kRun, 0, "-"},
      {{"--help"}, Action::kHelp, 0, ""},
      {{"--version"}, Action::kVersion, 0, ""},
      {{"--version", "--help"}, Action::kHelp, 0, ""},
  };
  for (const auto& c : cases) {
    const CommandLine line = Read(c.arguments);
    const std::string name = c.arguments.empty() ? "none" : c.arguments.front();
    EXPECT_EQ(line.action, c.action) << name;
    EXPECT_EQ(line.rate, c.rate) << name;
    EXPECT_EQ(line.printer_file, c.printer) << name;
  }
}

TEST(CommandLine, RefusalsNameWhatWasWrong) {
  const struct {
    std::vector<const char*> arguments;
    std::string refusal;
  } cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"--rates", "3"}, "unknown option '--rates'"},
      {{"seed"}, "unexpected argument 'seed'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--help", "extra"}, "unexpected argument 'extra'"},
      {{"--rate"}, "--rate takes a number from 1 to 100000"},
      {{"--rate", "0"}, "--rate takes a number from 1 to 100000"},
      {{"--rate", "100001"}, "--rate takes a number from 1 to 100000"},
      {{"--rate=5x"}, "--rate takes a number from 1 to 100000"},
      {{"--rate", "-5"}, "--rate takes a number from 1 to 100000"},
      {{"--printer"}, "--printer takes the name of a file"},
      {{"--printer="}, "--printer takes the name of a file"},
  };
  for (const auto& c : cases) {
    const CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.action, Action::kRefuse) << c.refusal;
    EXPECT_EQ(line.refusal, c.refusal + "; try 'digipat --help'");
  }
}

TEST(CommandLine, HelpAndVersionTexts) {
  EXPECT_TRUE(UsageText().starts_with("Usage: digipat [--rate N] [--printer FILE]\n"));
  EXPECT_NE(UsageText().find("--rate N"), std::string_view::npos);
  EXPECT_TRUE(UsageText().ends_with("\n"));
  EXPECT_EQ(VersionText(), "digipat " DIGIPAT_VERSION "\n");
}

}  // namespace
}  // namespace digipat
