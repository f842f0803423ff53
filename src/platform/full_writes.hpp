// Writes that go on until every byte is out, or give up for a stopping run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/key_events.hpp"

namespace digipat {

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What a blocked write may give up for: the wake pipe, readable, and a run
// that is then stopping.
struct GiveUpWatch {
  int wake_fd;  // -1: none yet, the write cannot give up
  const KeyEvents& events;
};

enum class WriteEnd : std::uint8_t { kWritten, kFailed, kGivenUp };

// Writes all of `bytes` to `fd`, a descriptor of the program's own (made
// non-blocking) or one it may block on. While it would block, waits in poll()
// for it and, with `give_up`, for the wake pipe: that pipe is drained, and a
// pending break or stop gives up the rest. errno tells the cause of kFailed.
WriteEnd WriteFully(int fd, std::span<const std::uint8_t> bytes,
                    const GiveUpWatch* give_up = nullptr);

// Told how many bytes each write took.
class WriteCounter {
 public:
  virtual void Wrote(std::size_t count) noexcept = 0;

 protected:
  ~WriteCounter() = default;
};

// As WriteFully, telling `counter` of every write: each write(2) and the
// count it is told happen with every signal blocked, so that a signal handler
// that goes by the count never finds bytes written and not yet counted. Only
// the wait in poll() takes signals.
WriteEnd WriteFullyCounted(int fd, std::span<const std::uint8_t> bytes, const GiveUpWatch* give_up,
                           WriteCounter& counter);

// As WriteFully, for a descriptor the program inherited: its file status
// flags are shared with other processes and stay as they are, so a write may
// block. Every piece first waits in poll() for `fd` or the wake pipe, and is
// at most PIPE_BUF bytes, which a pipe that polls writable takes without
// blocking; a write that blocks all the same (another writer, a socket, a
// terminal) is ended by the interrupt signal, whose handler does not restart
// it.
WriteEnd WriteInherited(int fd, std::span<const std::uint8_t> bytes, const GiveUpWatch& give_up);

// As WriteFully, for a signal handler: async-signal-safe, and bounded. Each
// piece waits in poll() until `fd` takes bytes; what is not out within
// `deadline_ms` is given up, so that no signal waits on a terminal that
// takes no output.
void WriteWithinDeadline(int fd, std::span<const char> bytes, int deadline_ms) noexcept;

// One byte if `fd` takes it now, else nothing: for a thread that must never
// wait on the terminal.
void WriteByteIfRoom(int fd, std::uint8_t byte);

}  // namespace digipat
