// The seed, trace and view options from outside: streams unchanged, the view, the editor.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "platform/program_session.hpp"

namespace digipat {
namespace {

using namespace testing;
using namespace std::chrono_literals;

HeadlessResult RunWithArguments(std::vector<std::string> args, std::string_view input,
                                Stream out = Stream::kPipe) {
  return RunHeadless(kProgramPath, input, std::move(args), out);
}

// A file's lines, without their line feeds.
std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// With --seed the stream is the asked-for run's from its first display on:
// no question and no typed line, and standard input is never read. --view
// adds nothing to a stream.
TEST(SeedOption, StreamIsThePromptedRunWithoutThePrompt) {
  const HeadlessResult prompted = RunHeadless(kProgramPath, "0\r");
  ASSERT_EQ(prompted.status, 0) << prompted.err;
  const std::size_t first = prompted.out.find("Neuron #");
  ASSERT_NE(first, std::string::npos);
  const HeadlessResult seeded = RunWithArguments({"--seed", "0"}, "");
  EXPECT_EQ(seeded.status, 0) << seeded.err;
  EXPECT_TRUE(seeded.out == prompted.out.substr(first)) << "the streams differ";
  const HeadlessResult viewed = RunWithArguments({"--seed=0", "--view"}, "");
  EXPECT_EQ(viewed.status, 0) << viewed.err;
  EXPECT_TRUE(viewed.out == seeded.out) << "the view reached a stream";
  const HeadlessResult refused = RunWithArguments({"--seed", "0.5"}, "0\r");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "digipat: invalid seed '0.5' (-32768 to 32767)\n"
            "Try 'digipat --help' for more information.\n");
}

TEST(TraceOption, FileHoldsEveryPresentationAndTheStreamIsUnchanged) {
  const std::string path = std::string(DIGIPAT_BINARY_DIR) + "/teaching-trace.csv";
  const HeadlessResult plain = RunWithArguments({"--seed", "3"}, "");
  const HeadlessResult traced = RunWithArguments({"--seed", "3", "--trace", path}, "");
  EXPECT_EQ(traced.status, 0) << traced.err;
  EXPECT_TRUE(traced.out == plain.out);
  const std::vector<std::string> lines = FileLines(path);
  ASSERT_EQ(lines.size(), 10001U);
  EXPECT_TRUE(lines[0].starts_with("seed,pass,character,digit,shown_1,"));
  EXPECT_TRUE(lines[1].starts_with("3,1,1,1,."));
  EXPECT_TRUE(lines[10000].starts_with("3,1000,10,0,"));
}

// A seed typed at the prompt, after one the prompt refused, is the trace's.
TEST(TraceOption, SeedTypedAtThePromptIsTheTracesSeed) {
  const std::string path = std::string(DIGIPAT_BINARY_DIR) + "/teaching-trace-prompted.csv";
  const HeadlessResult traced = RunWithArguments({"--trace", path}, "40000\r-32768\r");
  EXPECT_EQ(traced.status, 0) << traced.err;
  const std::vector<std::string> lines = FileLines(path);
  ASSERT_EQ(lines.size(), 10001U);
  EXPECT_TRUE(lines[1].starts_with("-32768,1,1,1,.")) << lines[1];
  EXPECT_TRUE(lines[10000].starts_with("-32768,1000,10,0,")) << lines[10000];
}

// The start and the end, 651 rows each, beside a stream that is the run's
// without the option.
TEST(WeightsOption, FileHoldsTheStartAndTheEndAndTheStreamIsUnchanged) {
  const std::string path = std::string(DIGIPAT_BINARY_DIR) + "/teaching-weights.csv";
  const HeadlessResult plain = RunWithArguments({"--seed", "0"}, "");
  const HeadlessResult weighed = RunWithArguments({"--seed", "0", "--weights", path}, "");
  EXPECT_EQ(weighed.status, 0) << weighed.err;
  EXPECT_EQ(weighed.err, "");
  EXPECT_TRUE(weighed.out == plain.out) << "the weights reached the stream";
  const std::vector<std::string> lines = FileLines(path);
  ASSERT_EQ(lines.size(), 1303U);
  EXPECT_EQ(lines[0], "pass,layer,from,to,weight");
  EXPECT_EQ(lines[1], "0,input,1,1,0.6603532");
  EXPECT_EQ(lines[442], "0,output,1,1,-0.46523303");
  EXPECT_TRUE(lines[652].starts_with("1000,input,1,1,")) << lines[652];
  EXPECT_TRUE(lines[1302].starts_with("1000,output,21,10,")) << lines[1302];
}

// A file that takes nothing ends the run: the trace's once its buffer
// fills, the weights' before the first presentation. One that cannot be
// opened stops the start.
TEST(OutputFileOptions, FailuresAreReportedWithStatusOne) {
  const std::string folder = std::string(DIGIPAT_BINARY_DIR);
  const struct {
    std::string option;
    std::string path;
    std::string report;
    std::size_t most_out;  // the bytes of the stream at the most
  } cases[] = {
      {"--trace", "/dev/full", "trace file /dev/full: No space left on device", 1000000},
      {"--trace", "/nonexistent/dir/t.csv",
       "trace file /nonexistent/dir/t.csv: No such file or directory", 0},
      {"--weights", "/dev/full", "weights file /dev/full: No space left on device", 100},
      {"--weights", folder, "weights file " + folder + ": Is a directory", 0},
  };
  for (const auto& c : cases) {
    const HeadlessResult run = RunWithArguments({"--seed", "0", c.option, c.path}, "");
    EXPECT_EQ(run.status, kRunErrorStatus) << c.option << " " << c.path;
    EXPECT_EQ(run.err, "digipat: " + c.report + "\n");
    EXPECT_LE(run.out.size(), c.most_out) << c.option << " " << c.path << ": the run went on";
  }
}

// The trace's file named again, by another path, for the weights.
TEST(WeightsOption, TheTracesFileIsRefused) {
  const std::string folder = std::string(DIGIPAT_BINARY_DIR);
  const HeadlessResult shared =
      RunWithArguments({"--seed", "0", "--trace", folder + "/teaching-weights-shared.csv",
                        "--weights", folder + "/./teaching-weights-shared.csv"},
                       "");
  EXPECT_EQ(shared.status, 2);
  EXPECT_EQ(shared.out, "");
  EXPECT_TRUE(shared.err.find("name the same file") != std::string::npos) << shared.err;
}

// The screen as UTF-8 text, a line a row.
std::string Utf8Screen(const VtScreen& vt) {
  std::string text;
  for (int row = 1; row <= vt.Rows(); ++row) {
    for (int column = 1; column <= 80; ++column) {
      const char32_t c = vt.CodePointAt(row, column);
      if (c < 0x80) {
        text += static_cast<char>(c == 0 ? ' ' : c);
      } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    text += '\n';
  }
  return text;
}

std::string Cells(const VtScreen& vt, int row, int first, int last) {
  return vt.RowText(row).substr(static_cast<std::size_t>(first - 1),
                                static_cast<std::size_t>(last - first + 1));
}

// On a terminal: the display's rows as specified, the view beside and below
// them, then the editor, whose keys change the outputs shown. The screen at
// the editor's start is kept in the build folder as a text capture.
TEST(ViewOption, DrawsBesideTheDisplayAndOffersTheEditor) {
  ProgramSession session(kProgramPath, Launch{.args = {"--seed", "0", "--view"}});
  ASSERT_SESSION_STARTED(session);
  ASSERT_TRUE(session.WaitFor(
      [](const VtScreen& vt) { return vt.RowText(14).starts_with("Your glyph"); }, 120s))
      << session.Screen().ScreenText();
  const VtScreen& vt = session.Screen();
  {
    std::ofstream capture(std::string(DIGIPAT_BINARY_DIR) + "/teaching-view.txt");
    capture << Utf8Screen(vt);
  }
  // The last display, exactly where the display puts it; nothing of the view
  // in its columns, in row 13 or in row 25.
  EXPECT_EQ(Cells(vt, 10, 1, 51),
            "Neuron #  10  actual = .9799 target =  1" + std::string(11, ' '));
  EXPECT_EQ(Cells(vt, 11, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Cells(vt, 12, 1, 51),
            "Pass number  1000           Character number  10" + std::string(3, ' '));
  EXPECT_EQ(Cells(vt, 13, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Cells(vt, 25, 1, 80), std::string(80, ' '));
  for (int row = 1; row <= 9; ++row) {
    EXPECT_TRUE(vt.RowText(row).starts_with("Neuron #  " + std::to_string(row) + "  actual = ."))
        << row;
  }
  // The view: bars with their digits, the marks, the score, the curve.
  EXPECT_EQ(Cells(vt, 1, 52, 52), "1");
  EXPECT_EQ(Cells(vt, 10, 52, 52), "0");
  EXPECT_EQ(Cells(vt, 10, 71, 71), "T");
  EXPECT_EQ(Cells(vt, 12, 52, 60), "T target ");
  EXPECT_EQ(Cells(vt, 21, 1, 19), "recognised 10 of 10");
  EXPECT_EQ(Cells(vt, 14, 20, 47), "Pass error, passes 1 to 1000");
  EXPECT_NE(Cells(vt, 24, 26, 75), std::string(50, ' '));

  // The digit 1's training glyph: neuron 1 wins and is its target.
  const std::string before = Cells(vt, 1, 74, 80);
  session.Type("1");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& screen) {
    return Cells(screen, 1, 71, 71) == "T" && Cells(screen, 10, 71, 71) == " ";
  })) << vt.ScreenText();
  EXPECT_NE(Cells(vt, 1, 74, 80), before);
  EXPECT_EQ(Cells(vt, 1, 72, 72), "\x11");
  // A pixel toggled: no training glyph any more, and other outputs.
  const std::string loaded = Cells(vt, 1, 74, 80) + Cells(vt, 2, 74, 80);
  session.Type("\x1b[B\x1b[C ");
  ASSERT_TRUE(session.WaitFor([&](const VtScreen& screen) {
    return Cells(screen, 1, 71, 71) == " " &&
           Cells(screen, 1, 74, 80) + Cells(screen, 2, 74, 80) != loaded;
  })) << vt.ScreenText();
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(20s), 0);
  EXPECT_TRUE(session.TermiosAsBefore());
}

}  // namespace
}  // namespace digipat
