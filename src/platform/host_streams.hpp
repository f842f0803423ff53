// The host's standard streams: output gathered and written, input read in blocks, errors told.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console_host.hpp"
#include "console/output_buffer.hpp"
#include "platform/host_waits.hpp"
#include "platform/stream_terminal.hpp"
#include "runtime/key_events.hpp"

namespace digipat {

// Standard output, written with its status flags left as they are: each
// write waits first in poll() for the output or a key event, and a break
// then gives up the rest. A failed write stops the run at the next poll
// (PostStop), and nothing more is written. On a stream terminal the bytes
// pass through its StreamTerminal first.
class HostStdout final : private OutputWriter {
 public:
  // `waits`: the wake pipe that a write waits on, once it is open.
  HostStdout(KeyEvents& events, const HostWaits& waits, bool stdout_is_console);

  void Write(std::span<const std::uint8_t> bytes) { stream_terminal_.Write(bytes); }
  // The held carriage return and everything gathered, out.
  void Flush() {
    stream_terminal_.ReleaseHeldReturn();
    WriteBuffer();
  }
  // Everything gathered out, a held carriage return still held.
  void WriteBuffer() { buffer_.Flush(); }
  StdoutState State() const;
  bool TypedLineShown() const { return stream_terminal_.TypedLineShown(); }

 private:
  // OutputWriter: standard output's buffer to the descriptor, until it is
  // all out, the write gives up for a break or a stop, or it fails.
  bool WriteOutput(std::span<const std::uint8_t> bytes) override;

  KeyEvents& events_;
  const HostWaits& waits_;
  int stdout_error_ = 0;  // the errno of the write that failed
  OutputBuffer buffer_{*this};
  StreamTerminal stream_terminal_;
};

// All of `text` to standard error, whatever becomes of it.
void WriteHostStderr(std::string_view text);

// Standard input when it is not the console: bytes read in blocks.
class HostStdin {
 public:
  // `stdin_is_console`: the keys come from standard input's terminal, and
  // nothing here reads it.
  explicit HostStdin(bool stdin_is_console);
  ~HostStdin() { Close(); }
  HostStdin(const HostStdin&) = delete;
  HostStdin& operator=(const HostStdin&) = delete;

  void Close();
  int Fd() const { return stdin_fd_; }
  // Whether a byte or the end of input is at hand, without a read.
  bool Ready() const { return stdin_start_ < stdin_end_ || stdin_ended_; }
  // Ready, or standard input is readable now.
  bool KeyWaiting() const;
  // The next byte as a character key, else the end of input. When Ready.
  Key Take();
  // One read of what standard input holds, once a poll said it is readable.
  void Fill();

 private:
  std::array<std::uint8_t, kStdinBufferSize> stdin_buffer_{};
  std::size_t stdin_start_ = 0;
  std::size_t stdin_end_ = 0;
  bool stdin_ended_ = false;
  // Standard input when it is a terminal that line input reads: a
  // descriptor of the program's own, non-blocking, since the terminal drops
  // what it holds when its interrupt key is typed, and a read after poll()
  // said "ready" could then wait for ever; else standard input itself.
  int stdin_fd_ = 0;
  int opened_stdin_fd_ = -1;
};

}  // namespace digipat
