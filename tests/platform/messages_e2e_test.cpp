// Texts from outside in the program's messages, and output files that are one, from outside.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/program_session.hpp"

namespace digipat {
namespace {

using namespace testing;

constexpr int kUsageStatus = 2;
constexpr std::string_view kTryHelp = "Try 'digipat --help' for more information.\n";

HeadlessResult RunWithArguments(std::vector<std::string> args) {
  return RunHeadless(kProgramPath, "", std::move(args));
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A folder of the test's own, the working folder while it lasts.
class WorkingFolder {
 public:
  WorkingFolder() {
    std::string pattern = ::testing::TempDir() + "digipat-messages-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    if (getcwd(previous_.data(), previous_.size()) == nullptr || chdir(dir_.c_str()) != 0) {
      dir_.clear();
    }
  }
  ~WorkingFolder() {
    if (dir_.empty()) return;
    [[maybe_unused]] const int back = chdir(previous_.data());
    const std::string command = "rm -rf '" + dir_ + "'";
    [[maybe_unused]] const int status = std::system(command.c_str());
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  bool Ready() const { return !dir_.empty(); }
  const std::string& Path() const { return dir_; }

 private:
  std::string dir_;
  std::array<char, 4096> previous_{};
};

// Every control character of a file name or a value, C0, DEL and C1, raw
// or in UTF-8, reaches standard error as \xHH; printable UTF-8 as it is.
TEST(Messages, ControlsOfNamesAndValuesAreEscaped) {
  WorkingFolder folder;
  ASSERT_TRUE(folder.Ready());
  ASSERT_EQ(symlink("/dev/full", "full\x1b[2J"), 0);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--seed", "0", "--trace", "/nonexistent/\x1b[2Jx"},
       kRunErrorStatus,
       "digipat: trace file /nonexistent/\\x1b[2Jx: No such file or directory\n"},
      {{"--seed", "0", "--printer", "/nonexistent/\x1b]0;t\x07\x7f"},
       kRunErrorStatus,
       "digipat: printer file /nonexistent/\\x1b]0;t\\x07\\x7f: No such file or directory\n"},
      {{"--seed", "0", "--trace",
        "/nonexistent/\x9b"
        "2J\xc2\x9d"
        "0;t\xc2\x9c"},
       kRunErrorStatus,
       "digipat: trace file /nonexistent/\\x9b2J\\xc2\\x9d0;t\\xc2\\x9c: No such file or "
       "directory\n"},
      {{"--seed", "0", "--trace", "/nonexistent/a\nb\r"},
       kRunErrorStatus,
       "digipat: trace file /nonexistent/a\\x0ab\\x0d: No such file or directory\n"},
      {{"--seed", "0", "--trace", "/nonexistent/caf\xc3\xa9-\xe2\x82\xac.csv"},
       kRunErrorStatus,
       "digipat: trace file /nonexistent/caf\xc3\xa9-\xe2\x82\xac.csv: No such file or "
       "directory\n"},
      // The failure of a write during the run names the file the same way.
      {{"--seed", "0", "--trace", "full\x1b[2J"},
       kRunErrorStatus,
       "digipat: trace file full\\x1b[2J: No space left on device\n"},
      {{"--rate=\xc2\x9b"
        "2J"},
       kUsageStatus,
       "digipat: invalid rate '\\xc2\\x9b2J' (1 to 100000)\n" + std::string(kTryHelp)},
      {{"--seed",
        "\x9b"
        "1"},
       kUsageStatus,
       "digipat: invalid seed '\\x9b1' (-32768 to 32767)\n" + std::string(kTryHelp)},
      {{"--\xc2\x85"},
       kUsageStatus,
       "digipat: unrecognized option '--\\xc2\\x85'\n" + std::string(kTryHelp)},
      {{"\x1b[31m\xc3\xa9"},
       kUsageStatus,
       "digipat: extra operand '\\x1b[31m\xc3\xa9'\n" + std::string(kTryHelp)},
      {{"--trace", "t\x07", "--printer", "./t\x07"},
       kUsageStatus,
       "digipat: --printer './t\\x07' and --trace 't\\x07' name the same file\n" +
           std::string(kTryHelp)},
  };
  for (const auto& c : cases) {
    const HeadlessResult result = RunWithArguments(c.args);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, c.status) << shown;
    EXPECT_EQ(result.err, c.err) << shown;
    if (c.status == kUsageStatus) {
      EXPECT_EQ(result.out, "") << shown;
    }
  }
}

// One file for the trace and the printer would lose lines (the trace empties
// the file and writes over the printer's): it is refused before anything is
// opened, whatever names lead to it, whether it exists or not.
TEST(OutputFiles, OneFileForTraceAndPrinterIsRefused) {
  WorkingFolder folder;
  ASSERT_TRUE(folder.Ready());
  std::ofstream("kept.txt") << "printed before\n";
  ASSERT_EQ(link("kept.txt", "hard.txt"), 0);
  ASSERT_EQ(symlink("kept.txt", "soft.txt"), 0);
  ASSERT_EQ(symlink("new.csv", "later.csv"), 0);
  ASSERT_EQ(mkdir("d", 0700), 0);
  const struct {
    std::string trace;
    std::string printer;
  } cases[] = {
      {"x", "x"},
      {"x", "./x"},
      {"x", folder.Path() + "/d/../x"},
      {"new.csv", "later.csv"},  // a link to a file not yet there
      {"kept.txt", "soft.txt"},
      {"hard.txt", "kept.txt"},
  };
  for (const auto& c : cases) {
    const HeadlessResult result =
        RunWithArguments({"--seed", "0", "--trace", c.trace, "--printer", c.printer});
    const std::string shown = c.trace + " " + c.printer;
    EXPECT_EQ(result.status, kUsageStatus) << shown;
    EXPECT_EQ(result.err, "digipat: --printer '" + c.printer + "' and --trace '" + c.trace +
                              "' name the same file\n" + std::string(kTryHelp))
        << shown;
    EXPECT_EQ(result.out, "") << shown;
  }
  EXPECT_EQ(FileText("kept.txt"), "printed before\n");
  struct stat status {};
  EXPECT_NE(stat("x", &status), 0) << "a refused run created its file";
  EXPECT_NE(stat("new.csv", &status), 0) << "a refused run created its file";
}

TEST(OutputFiles, TwoFilesForTraceAndPrinterRun) {
  WorkingFolder folder;
  ASSERT_TRUE(folder.Ready());
  std::ofstream("printer.txt") << "printed before\n";
  const HeadlessResult result =
      RunWithArguments({"--seed", "0", "--trace", "trace.csv", "--printer", "printer.txt"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(FileText("printer.txt"), "printed before\n");
  const std::string trace = FileText("trace.csv");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 10001);
}

// A device named for both keeps no lines that either could lose.
TEST(OutputFiles, OneDeviceForTraceAndPrinterRuns) {
  const HeadlessResult result =
      RunWithArguments({"--seed", "0", "--trace", "/dev/null", "--printer", "/dev/null"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace digipat
