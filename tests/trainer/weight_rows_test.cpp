// The weights as CSV rows: seed 0 against the reference, the last completed pass, failed writes.
#include "trainer/weight_rows.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "reference_data.hpp"
#include "runtime/bit_cast.hpp"
#include "runtime/run_error.hpp"
#include "string_device.hpp"
#include "trainer/observed_display.hpp"
#include "trainer_fixture.hpp"

namespace digipat {
namespace {

using testing::StringDevice;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One data row, read back: the weight's text as the Single it reads as.
struct ReadRow {
  int pass = -1;
  std::string layer;
  int from = 0;
  int to = 0;
  std::uint32_t bits = 0;
  std::string weight;
};

ReadRow Parse(const std::string& line) {
  ReadRow row;
  std::istringstream in(line);
  std::string field;
  std::getline(in, field, ',');
  row.pass = std::stoi(field);
  std::getline(in, row.layer, ',');
  std::getline(in, field, ',');
  row.from = std::stoi(field);
  std::getline(in, field, ',');
  row.to = std::stoi(field);
  std::getline(in, row.weight);
  char* end = nullptr;
  row.bits = BitCast<std::uint32_t>(std::strtof(row.weight.c_str(), &end));
  EXPECT_EQ(*end, '\0') << line;
  return row;
}

// The documented order of a set: the input layer from by from, each from's
// hidden units in turn, then the output layer likewise.
std::vector<std::tuple<std::string, int, int>> SetOrder() {
  std::vector<std::tuple<std::string, int, int>> order;
  for (int from = 1; from <= 21; ++from) {
    for (int to = 1; to <= 21; ++to) order.emplace_back("input", from, to);
  }
  for (int from = 1; from <= 21; ++from) {
    for (int to = 1; to <= 10; ++to) order.emplace_back("output", from, to);
  }
  return order;
}

// A whole run of seed 0, the rows written as the program writes them.
std::string SeedZeroRows(int& writes) {
  testing::TrainerFixture f(0);
  StringDevice device;
  WeightRows rows(device);
  PresentationObserver* observers[] = {&rows};
  NoDisplay none;
  ObservedDisplay display(none, observers);
  f.Prepare();
  rows.WriteStart(f.state);
  f.trainer.TrainNetwork(display);
  EXPECT_TRUE(rows.Finish());
  writes = device.writes;
  return device.text;
}

TEST(WeightRows, SeedZeroIsTheReferenceAtTheStartAndTheEnd) {
  int writes = 0;
  const std::vector<std::string> lines = Lines(SeedZeroRows(writes));
  EXPECT_EQ(writes, 2) << "the start at once, the end at the finish";
  ASSERT_EQ(lines.size(), 1U + 2 * 651);
  EXPECT_EQ(lines[0], "pass,layer,from,to,weight");
  const auto reference = testing::SeedZeroWeightBits();
  const auto order = SetOrder();
  ASSERT_EQ(order.size(), 651U);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const bool start = i <= 651;
    const auto& [layer, from, to] = order[(i - 1) % 651];
    const ReadRow row = Parse(lines[i]);
    EXPECT_EQ(row.pass, start ? 0 : 1000) << lines[i];
    ASSERT_EQ(std::tie(row.layer, row.from, row.to), std::tie(layer, from, to)) << lines[i];
    const std::string array = layer == "input" ? "InputWeights" : "OutputWeights";
    EXPECT_EQ(row.bits, reference.at({start ? "start" : "end", array, from, to})) << lines[i];
  }
  // The first draw of seed 0, as its shortest text.
  EXPECT_EQ(lines[1], "0,input,1,1,0.6603532");
}

// Rows of a hand-made state after a given number of completed passes: the
// weights kept at the last completion, not those the state holds at the end.
TEST(WeightRows, AnEndingWritesTheLastCompletedPass) {
  for (const int completed : {0, 1, 3}) {
    TrainerState state;
    StringDevice device;
    WeightRows rows(device);
    state.InputWeights(1, 1) = 0.5F;
    rows.WriteStart(state);
    for (int pass = 1; pass <= completed; ++pass) {
      state.InputWeights(1, 1) = static_cast<float>(pass);
      state.OutputWeights(21, 10) = -static_cast<float>(pass);
      rows.OnPassCompleted(state);
    }
    state.InputWeights(1, 1) = 99.0F;  // a pass begun and broken off
    ASSERT_TRUE(rows.Finish());
    ASSERT_TRUE(rows.Finish());  // a second ending adds nothing
    const std::vector<std::string> lines = Lines(device.text);
    ASSERT_EQ(lines.size(), 1U + (completed == 0 ? 651U : 2U * 651U)) << completed;
    EXPECT_EQ(lines[1], "0,input,1,1,0.5");
    EXPECT_EQ(lines[651], "0,output,21,10,0");
    if (completed == 0) continue;
    // The pass, the place and the weight: the pass's number, negated at the last output.
    const std::string pass = std::to_string(completed);
    std::string first = pass;
    first += ",input,1,1,";
    first += pass;
    std::string last = pass;
    last += ",output,21,10,-";
    last += pass;
    EXPECT_EQ(lines[652], first);
    EXPECT_EQ(lines[1302], last);
  }
}

// A device that refuses the start ends the run before its first presentation.
TEST(WeightRows, AFailedWriteEndsTheRunAndIsNotTriedAgain) {
  testing::TrainerFixture f(0);
  StringDevice device;
  device.fail = true;
  WeightRows rows(device);
  f.Prepare();
  try {
    rows.WriteStart(f.state);
    FAIL() << "the start was taken as written";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Code(), kTraceFailure);
  }
  rows.OnPassCompleted(f.state);
  EXPECT_FALSE(rows.Finish());
  EXPECT_EQ(device.writes, 1);
}

// The longest row: the last pass, the output layer, a nine-digit weight with
// a two-digit exponent.
TEST(WeightRows, TheWidestRowIsWhole) {
  const auto widest = BitCast<float>(std::uint32_t{0x9E55B61C});
  const WeightRow row = FormatWeightRow(1000, WeightLayer::kOutput, 21, 10, widest);
  EXPECT_EQ(row.View(), "1000,output,21,10,-1.13137854e-20\n");
  EXPECT_EQ(row.Size(), kMaxWeightRowLength);
}

}  // namespace
}  // namespace digipat
