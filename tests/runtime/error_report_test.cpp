// Tests of error reports and of the line table they name.
#include "runtime/error_report.hpp"

#include <gtest/gtest.h>

#include <array>

#include "runtime/line_table.hpp"

namespace digipat {
namespace {

TEST(ErrorReport, FailureInALineGivesTheSeventyFiveCharacterLine) {
  const ReportLocation location{1200, "DIGIPAT ", 0x1000, 0x03AB};
  const std::string text = ErrorReportText(kSubscriptOutOfRange, location);
  const std::string line =
      "Subscript out of range in line 1200 of module DIGIPAT  at address 1000:03AB";
  EXPECT_EQ(line.size(), 75U);
  EXPECT_EQ(text, "\r\n" + line + "\r\n");
}

TEST(ErrorReport, UnprintableAndStartupFailures) {
  const ReportLocation location{350, "DIGIPAT ", 0x1000, 0x00BB};
  EXPECT_EQ(ErrorReportText(ErrorCode{77}, location),
            "\r\nUnprintable error in line 350 of module DIGIPAT  at address 1000:00BB\r\n");
  EXPECT_EQ(ErrorReportText(kOutOfMemory, location), "\r\nOut of memory\r\n");
  EXPECT_EQ(ErrorReportText(kOverflow, std::nullopt), "\r\nOverflow\r\n");
}

TEST(LineTable, RemarksAreNeverReported) {
  // Lines 10 and 20 are remarks before line 100; 800 and 850 follow line 790.
  const std::array<LineTableEntry, 7> table{
      {{0x10, 10}, {0x10, 20}, {0x10, 100}, {0x20, 790}, {0x30, 800}, {0x30, 850}, {0, 0}}};
  const struct {
    std::uint16_t position;
    std::optional<std::uint16_t> line;
  } cases[] = {
      {0x10, std::nullopt},  // nothing lies before the first code
      {0x11, 100},           // ties take the greatest line number: the code's own line
      {0x1F, 100},          {0x21, 790},
      {0x30, 790},  // the first position of the next code still belongs to 790
      {0x31, 850},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindReportLine(table, c.position), c.line) << c.position;
  }
}

TEST(LineTable, CodeAddressIsUpperCaseHex) {
  EXPECT_EQ(CodeAddress(0x1000, 0x03ab), "1000:03AB");
  EXPECT_EQ(CodeAddress(0x00FF, 0x0001), "00FF:0001");
}

}  // namespace
}  // namespace digipat
