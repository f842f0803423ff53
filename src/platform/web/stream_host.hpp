// StreamHost: the ConsoleHost of a run with redirected standard streams under node.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console_host.hpp"
#include "console/output_buffer.hpp"
#include "runtime/key_events.hpp"

namespace digipat {

// The console of the WebAssembly program under node: there is no screen and
// no keyboard, only standard input and output as byte streams, so the run
// is the redirected one. Drawing calls have nothing to draw on; keys are the
// bytes of standard input, and Kind::kEndOfInput marks its end.
//
// Standard output is buffered and written whole; once a write fails nothing
// more is written, and the run stops at the next poll (PostStop).
class StreamHost final : public ConsoleHost, public EventWaiter, private OutputWriter {
 public:
  explicit StreamHost(KeyEvents& events) : events_(events) {}
  ~StreamHost() override { Finish(); }
  StreamHost(const StreamHost&) = delete;
  StreamHost& operator=(const StreamHost&) = delete;

  // Writes out what standard output still holds. Idempotent.
  void Finish() { stdout_buffer_.Flush(); }

  TextSize StartSize() const override { return {}; }
  CellPosition StartCursor() const override { return {}; }

  void WriteCell(int /*row*/, int /*column*/, std::uint8_t /*code*/,
                 std::uint8_t /*attribute*/) override {}
  void WriteRun(int /*row*/, int /*column*/, std::span<const std::uint8_t> /*codes*/,
                std::uint8_t /*attribute*/) override {}
  void ScrollUp(int /*top*/, int /*bottom*/, std::uint8_t /*attribute*/) override {}
  void BlankRect(const TextRect& /*rect*/, std::uint8_t /*attribute*/) override {}
  void PlaceCursor(int /*row*/, int /*column*/) override {}
  void SetCursorShape(CursorShape /*shape*/) override {}
  void Bell() override {}

  // Whether a byte can be taken without waiting for standard input.
  bool KeyWaiting() override { return stdin_start_ < stdin_end_ || stdin_ended_; }
  Key ReadKey() override;
  void DiscardTypeAhead() override {}

  bool HasConsole() const override { return false; }
  bool StdinIsConsole() const override { return false; }
  bool StdoutIsConsole() const override { return false; }

  void WriteStdout(std::span<const std::uint8_t> bytes) override { stdout_buffer_.Append(bytes); }
  void WriteStderr(std::string_view text) override;
  StdoutState Stdout() const override;
  void Flush() override { stdout_buffer_.Flush(); }

  // EventWaiter: nothing posts key events here, so a wait has nothing to
  // wait for; the run is never paced.
  void WaitForKeyEvent() override {}

 private:
  // OutputWriter: standard output's buffer to the descriptor; a failed
  // write stops the run.
  bool WriteOutput(std::span<const std::uint8_t> bytes) override;
  void FillStdinBuffer();

  KeyEvents& events_;
  OutputBuffer stdout_buffer_{*this};
  int stdout_error_ = 0;  // the errno of the write that failed
  std::array<std::uint8_t, kStdinBufferSize> stdin_buffer_{};
  std::size_t stdin_start_ = 0;
  std::size_t stdin_end_ = 0;
  bool stdin_ended_ = false;
};

}  // namespace digipat
