// Tests of character output to the screen, redirected standard output and the printer.
#include "console/text_output.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/screen.hpp"
#include "error_of.hpp"
#include "memory_host.hpp"
#include "runtime/error_code.hpp"
#include "runtime/key_events.hpp"
#include "waiters.hpp"

namespace digipat {
namespace {

// Keeps every byte it is given; can be told to refuse writes.
class RecordingPrinter : public PrinterDevice {
 public:
  // The refusal is checked before the append, so a refused write leaves Bytes() as it was.
  bool Write(std::span<const std::uint8_t> bytes) override {
    if (fail_) return false;
    bytes_.append(bytes.begin(), bytes.end());
    return true;
  }
  // There is no way back: once called, this printer refuses each later write.
  void Fail() { fail_ = true; }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  bool fail_ = false;
};

class TextOutputTest : public ::testing::Test {
 protected:
  // The body runs after the member initializers, so screen_ and output_ already exist; tests then
  // read row 1 from its first column.
  TextOutputTest() { screen_.ClearScreen(); }

  // The key press is posted and then polled, and the flag is checked only after that. A failed
  // assertion here ends only this helper, not the test that called it.
  void PrinterEchoOn() {
    events_.PostPrinterKey();
    testing::NoWait waiter;
    events_.Poll(waiter);
    ASSERT_TRUE(events_.PrinterEcho());
  }
  // The output takes the state of standard output when it is made.
  void Redirect() {
    host_.SetStdoutIsConsole(false);
    // This drops the output built by the member initializer along with its column, so tests
    // redirect before they write anything.
    output_ = MakeOutput();
  }
  std::unique_ptr<TextOutput> MakeOutput() {
    return std::make_unique<TextOutput>(screen_, host_, events_, &printer_);
  }

  // The order of these members matters: screen_ is built on host_, and the initializer of output_
  // passes on all four members above it. Destruction runs in reverse, so the output goes before
  // what it was given.
  MemoryHost host_;
  Screen screen_{host_};
  KeyEvents events_;
  RecordingPrinter printer_;
  std::unique_ptr<TextOutput> output_ = MakeOutput();
};

TEST_F(TextOutputTest, ConsoleOutputGoesToTheScreen) {
  output_->PutString("neuron");
  output_->PutChar('1');
  output_->NewLine();
  output_->PutString("x");
  // The eighth character is compared too: the blank shows that the line end left nothing visible
  // after "neuron1".
  EXPECT_EQ(host_.RowText(1).substr(0, 8), "neuron1 ");
  EXPECT_EQ(host_.CharAt(2, 1), 'x');
  EXPECT_EQ(output_->CursorColumn(), 2);
  EXPECT_EQ(output_->ScreenWidth(), 80);
  EXPECT_TRUE(host_.StdoutBytes().empty());
  EXPECT_TRUE(printer_.Bytes().empty());
}

TEST_F(TextOutputTest, RedirectedOutputWritesBytesAndLeavesTheScreen) {
  Redirect();
  // The count is taken after the fixture's own clearing of the screen, and cells and runs are
  // added up so that a write by either path would show.
  const int writes = host_.CellWrites() + host_.RunWrites();
  // CR and LF each become CR LF in the stream, while tab, bell and form feed pass through
  // unchanged.
  output_->PutString("AB\rC\nD\tE\a");
  output_->PutChar(12);
  output_->NewLine();
  EXPECT_EQ(host_.StdoutText(), "AB\r\nC\r\nD\tE\a\f\r\n");
  EXPECT_EQ(host_.CellWrites() + host_.RunWrites(), writes);
  EXPECT_EQ(screen_.CursorColumn(), 1);
}

// Columns count from 1 and a tab goes to the next of 9, 17 and so on: seven characters reach
// column 8 and the tab gives 9, but eight reach 9 and the tab gives 17. A bell takes a column, and
// 85 characters give 86, with no wrap at the screen's width of 80.
TEST_F(TextOutputTest, RedirectedColumnCount) {
  struct Case {
    std::string text;
    int column;
  };
  const Case cases[] = {
      {"", 1},          {"abc", 4},         {"\t", 9},
      {"1234567\t", 9}, {"12345678\t", 17}, {"abc\r", 1},
      {"abc\n", 1},     {"abc\v", 1},       {"abc\f", 1},
      {"ab\a", 4},      {"\x1c\x1d", 3},    {std::string(85, 'x'), 86},
      {"ab\rcd", 3},    {"a\tb\t", 17},
  };
  for (const Case& c : cases) {
    // Each case gets its own host, screen and output, so its count starts at column 1.
    MemoryHost host;
    host.SetStdoutIsConsole(false);
    Screen screen(host);
    TextOutput output(screen, host, events_, nullptr);
    output.PutString(c.text);
    EXPECT_EQ(output.CursorColumn(), c.column) << c.text;
  }
}

// Redirected text is copied eight codes at a time while it holds no code below
// 16: every code at every place of a text gives the bytes and the column that
// the codes give one by one.
TEST_F(TextOutputTest, RedirectedTextAsItsCodesOneByOne) {
  for (int code = 0; code <= 255; ++code) {
    // '\x0f' is the highest code below 16, so a text filled with it is kept off the
    // eight-at-a-time path; '\x90' has its top bit set and is negative where char is signed.
    for (const char filler : {'a', '\x90', '\x0f', ' '}) {
      // Twenty codes make two groups of eight and four left over, so the odd code visits each
      // place in a group and in the remainder.
      for (std::size_t at = 0; at < 20; ++at) {
        std::string text(20, filler);
        text[at] = static_cast<char>(code);
        MemoryHost whole_host;
        MemoryHost single_host;
        for (MemoryHost* host : {&whole_host, &single_host}) host->SetStdoutIsConsole(false);
        Screen whole_screen(whole_host);
        Screen single_screen(single_host);
        TextOutput whole(whole_screen, whole_host, events_, nullptr);
        TextOutput single(single_screen, single_host, events_, nullptr);
        whole.PutString(text);
        for (const char c : text) single.PutChar(static_cast<std::uint8_t>(c));
        // Text without a line end is still held back; without these calls two empty streams could
        // compare equal.
        whole.HandOnPartialLine();
        single.HandOnPartialLine();
        ASSERT_EQ(whole_host.StdoutText(), single_host.StdoutText())
            << "code " << code << " at " << at << " among " << int{filler};
        ASSERT_EQ(whole.CursorColumn(), single.CursorColumn())
            << "code " << code << " at " << at << " among " << int{filler};
      }
    }
  }
}

TEST_F(TextOutputTest, LongRedirectedTextArrivesWhole) {
  Redirect();
  std::string text;
  // The 900 codes grow to 1200 bytes, and the last one is a line end, so nothing has to be handed
  // on before the comparison.
  for (int i = 0; i < 300; ++i) text += "ab\r";
  output_->PutString(text);
  std::string expected;
  for (int i = 0; i < 300; ++i) expected += "ab\r\n";
  EXPECT_EQ(host_.StdoutText(), expected);
}

TEST_F(TextOutputTest, RedirectedBytesReachTheHostAtLineEndsOrWhenFlushed) {
  Redirect();
  output_->PutString("Neuron # ");
  output_->PutString(" 1 ");
  EXPECT_TRUE(host_.StdoutBytes().empty());
  output_->NewLine();
  EXPECT_EQ(host_.StdoutText(), "Neuron #  1 \r\n");
  const std::string long_line(1000, 'x');
  output_->PutString(long_line);
  output_->PutString("? ");
  output_->HandOnPartialLine();
  EXPECT_EQ(host_.StdoutText(), "Neuron #  1 \r\n" + long_line + "? ");
  // 1000 characters and the two of "? " lead to column 1003; handing on the bytes does not reset
  // the count.
  EXPECT_EQ(output_->CursorColumn(), 1003);
}

TEST_F(TextOutputTest, PrinterEchoCopiesScreenOutput) {
  PrinterEchoOn();
  output_->PutString("Pass 12");
  output_->NewLine();
  // On the printer a lone LF stays a lone LF, unlike in the redirected stream, while NewLine sends
  // CR LF.
  output_->PutChar(10);
  output_->PutChar(9);
  EXPECT_EQ(printer_.Bytes(), "Pass 12\r\n\n\t");
  EXPECT_EQ(host_.RowText(1).substr(0, 7), "Pass 12");
}

TEST_F(TextOutputTest, NoEchoWhileTheFlagIsOff) {
  output_->PutString("text\r");
  EXPECT_TRUE(printer_.Bytes().empty());
}

TEST_F(TextOutputTest, FailedPrinterWriteIsADeviceError) {
  PrinterEchoOn();
  printer_.Fail();
  EXPECT_EQ(testing::ErrorOf([&] { output_->PutChar('x'); }), kDeviceIoError);
  // The character reaches the screen before the printer is tried, so it stays there although the
  // call ends in an error.
  EXPECT_EQ(host_.CharAt(1, 1), 'x');
}

TEST_F(TextOutputTest, RedirectedOutputIsNotEchoed) {
  Redirect();
  PrinterEchoOn();
  output_->PutString("prompt? ");
  EXPECT_TRUE(printer_.Bytes().empty());
}

TEST_F(TextOutputTest, AcceptedLineWhileRedirected) {
  Redirect();
  PrinterEchoOn();
  output_->PutString("? ");
  // Unlike PutString, this reaches the printer even while redirected, and there adds CR LF. The
  // stream gets "42" without a line end and without a separate flush; two prompt characters and
  // two typed ones lead to column 5.
  output_->EchoAcceptedLine("42", false);
  EXPECT_EQ(host_.StdoutText(), "? 42");
  EXPECT_EQ(output_->CursorColumn(), 5);
  EXPECT_EQ(printer_.Bytes(), "42\r\n");
}

// A terminal in its own line mode has shown the line and its end: the stream
// to it goes on at column 1 without them; the printer still gets the line.
TEST_F(TextOutputTest, AcceptedLineThatTheTerminalShowedIsNotWrittenAgain) {
  Redirect();
  host_.SetTypedLineShown(true);
  PrinterEchoOn();
  output_->PutString("? ");
  // The prompt is handed on first, so the stream already holds "? " when the line is accepted and
  // the next check can show that nothing was added.
  output_->HandOnPartialLine();
  output_->EchoAcceptedLine("42", true);
  EXPECT_EQ(host_.StdoutText(), "? ");
  EXPECT_EQ(output_->CursorColumn(), 1);
  EXPECT_EQ(printer_.Bytes(), "42\r\n");
  output_->PutString("next");
  output_->HandOnPartialLine();
  EXPECT_EQ(host_.StdoutText(), "? next");
}

TEST_F(TextOutputTest, AcceptedLineOnTheConsoleGoesOnlyToThePrinter) {
  PrinterEchoOn();
  output_->EchoAcceptedLine("42", true);
  EXPECT_TRUE(host_.StdoutBytes().empty());
  EXPECT_EQ(printer_.Bytes(), "42\r\n");
}

TEST_F(TextOutputTest, AcceptedLineWithoutEchoOnTheConsoleWritesNothing) {
  output_->EchoAcceptedLine("42", false);
  EXPECT_TRUE(host_.StdoutBytes().empty());
  EXPECT_TRUE(printer_.Bytes().empty());
}

}  // namespace
}  // namespace digipat
