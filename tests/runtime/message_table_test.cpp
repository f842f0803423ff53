// Tests of the message table's texts.
#include "runtime/message_table.hpp"

#include <gtest/gtest.h>

namespace digipat {
namespace {

// Compares the text looked up for a code with its exact wording, then checks the fallback for
// codes that have no entry. The table serves prompts and report fragments as well as errors, so
// blanks count: " at address " keeps one at each end because it is joined between other parts of a
// report line.
TEST(MessageTable, NumberedErrorsHaveTheirTexts) {
  const struct {
    ErrorCode code;
    const char* text;
  } cases[] = {
      {kSyntaxError, "Syntax error"},
      {kOutOfData, "Out of DATA"},
      {kIllegalFunctionCall, "Illegal function call"},
      {kOverflow, "Overflow"},
      {kSubscriptOutOfRange, "Subscript out of range"},
      {kDivisionByZero, "Division by zero"},
      {kTypeMismatch, "Type mismatch"},
      {kDeviceIoError, "Device I/O error"},
      {kInputPastEndOfFile, "Input past end of file"},
      {kRedoFromStartText, "Redo from start"},
      {kSeedQuestionText, "Random-number seed (-32768 to 32767)"},
      {kHitAnyKeyText, "Hit any key to return to system"},
      {kBreakText, "*Break*"},
      {kAtAddressText, " at address "},
      {kOutOfMemory, "Out of memory"},
      {kOutOfStackSpace, "Out of stack space"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageText(c.code), c.text) << c.code;
}

TEST(MessageTable, CodesWithoutEntryAreUnprintable) {
  for (ErrorCode code : {ErrorCode{1}, ErrorCode{3}, ErrorCode{100}, ErrorCode{0x80FF}}) {
    // MessageText still answers with a text for these codes, so only HasMessage tells directly
    // that the entry is absent.
    EXPECT_FALSE(HasMessage(code)) << code;
    EXPECT_EQ(MessageText(code), "Unprintable error") << code;
  }
}

}  // namespace
}  // namespace digipat
