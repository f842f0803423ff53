// Tests of the start-up failure report on standard error.
#include "platform/standard_streams.hpp"

#include <gtest/gtest.h>

#include <string>

namespace digipat {
namespace {

// Whatever a report holds, only its line ends reach standard error raw.
TEST(StartupFailureReport, LinesAreKeptAndOtherControlsEscaped) {
  const struct {
    std::string what;
    std::string shown;
  } cases[] = {
      {"trace file t.csv: No space left on device",
       "digipat: trace file t.csv: No space left on device\n"},
      {"invalid rate 'x'\nTry 'digipat --help' for more information.",
       "digipat: invalid rate 'x'\nTry 'digipat --help' for more information.\n"},
      {"unexpected failure: \x1b[2J\x07\xc2\x9b\x9d\r",
       R"(digipat: unexpected failure: \x1b[2J\x07\xc2\x9b\x9d\x0d)"
       "\n"},
      {"printer file caf\xc3\xa9.txt: Is a directory",
       "digipat: printer file caf\xc3\xa9.txt: Is a directory\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    ReportStartupFailure(c.what);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.shown) << c.what;
  }
}

}  // namespace
}  // namespace digipat
