// Pipes that wake a waiting thread, and writes that go on until every byte is out.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/key_events.hpp"

namespace digipat {

// A pipe whose ends are non-blocking and closed on exec. Returns false, with
// errno set, when it cannot be made.
bool MakePipe(int& read_fd, int& write_fd);
void CloseIfOpen(int& fd);
// One byte to a pipe, to wake whoever waits on its other end. A full pipe
// wakes its reader already, so a write that fails is of no concern.
void PostByte(int fd);
// Reads whatever a non-blocking pipe holds, so that it wakes nobody again.
void DrainPipe(int fd);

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

// Writes all of `bytes` to `fd`. While it would block, waits in poll() for it
// and, with `give_up`, for the wake pipe: that pipe is drained, and a pending
// break or stop gives up the rest. errno tells the cause of kFailed.
WriteEnd WriteFully(int fd, std::span<const std::uint8_t> bytes,
                    const GiveUpWatch* give_up = nullptr);

}  // namespace digipat
