// PrinterFile: whole lines out, nothing kept back at the end, failures told.
#include "platform/printer_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/full_writes.hpp"

namespace digipat {
namespace {

// A printer behind a pipe, read by the test: what reaches it shows when.
class PrinterPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "digipat_printer_test_" + std::to_string(getpid());
    std::remove(path_.c_str());
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader_, 0);
    ASSERT_EQ(printer_.Open(path_), "");
  }
  void TearDown() override {
    if (reader_ >= 0) close(reader_);
    std::remove(path_.c_str());
  }

  bool Write(std::string_view text) { return printer_.Write(AsBytes(text)); }
  std::string Arrived() const {
    std::string text;
    std::array<char, 8192> bytes{};
    for (ssize_t n = 0; (n = read(reader_, bytes.data(), bytes.size())) > 0;) {
      text.append(bytes.data(), static_cast<std::size_t>(n));
    }
    return text;
  }

  std::string path_;
  int reader_ = -1;
  PrinterFile printer_;
};

TEST_F(PrinterPipe, ALineGoesOutWhenItEnds) {
  EXPECT_TRUE(Write("Neuron # "));
  EXPECT_TRUE(Write(" 1 "));
  EXPECT_EQ(Arrived(), "");
  EXPECT_TRUE(Write("\r\nPass"));
  EXPECT_EQ(Arrived(), "Neuron #  1 \r\n");
  EXPECT_TRUE(Write(" number\r\n\r\n? "));
  EXPECT_EQ(Arrived(), "Pass number\r\n\r\n");
  // The unended line is not lost at the end.
  EXPECT_EQ(printer_.Finish(), "");
  EXPECT_EQ(Arrived(), "? ");
}

TEST_F(PrinterPipe, ALineLongerThanTheBufferGoesOutInPieces) {
  const std::string line(5000, 'x');
  EXPECT_TRUE(Write(line));
  const std::string before_end = Arrived();
  EXPECT_FALSE(before_end.empty());
  EXPECT_LT(before_end.size(), line.size());
  EXPECT_EQ(printer_.Finish(), "");
  EXPECT_EQ(before_end + Arrived(), line);
}

// A write that fails is told where it happens: at the line end, or at the
// end of the run for a line that never ended.
TEST(PrinterFile, FailedWritesAreTold) {
  PrinterFile printer;
  ASSERT_EQ(printer.Open("/dev/full"), "");
  EXPECT_TRUE(printer.Write(AsBytes("ab")));
  EXPECT_FALSE(printer.Write(AsBytes("c\r\n")));
  EXPECT_TRUE(printer.Write(AsBytes("? ")));
  EXPECT_EQ(printer.Finish(), "printer file /dev/full: No space left on device");
}

TEST(PrinterFile, APipeWithoutAReaderDoesNotOpen) {
  const std::string path =
      ::testing::TempDir() + "digipat_printer_alone_" + std::to_string(getpid());
  std::remove(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  PrinterFile printer;
  EXPECT_EQ(printer.Open(path), "printer file " + path + ": No such device or address");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace digipat
