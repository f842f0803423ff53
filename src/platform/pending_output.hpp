// PendingOutput: an output file's whole lines not yet written, for an ending signal.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/full_writes.hpp"

namespace digipat {

// The whole lines that the program holds for an output file and has not yet
// written. The program's thread sets them and counts what its writes take; a
// handler of an ending signal, run on that thread between any two of its
// instructions, writes out the rest before the process dies. The range is one
// lock-free word, so that the handler reads a range that was set, never half
// of one.
class PendingOutput final : public WriteCounter {
 public:
  static constexpr std::size_t kMaxHeld = 0xFFFF'FFFF;

  // `bytes` (at most kMaxHeld): whole lines from the start of a buffer that
  // stays as it is while they are held.
  void Hold(std::span<const std::uint8_t> bytes) noexcept;
  // Nothing is held.
  void Release() noexcept;
  // The next `count` held bytes are out.
  void Wrote(std::size_t count) noexcept override;
  // What is held and not yet out.
  std::span<const std::uint8_t> Held() const noexcept;

 private:
  static std::uint64_t Range(std::uint64_t first, std::uint64_t end) noexcept {
    return first << 32U | end;
  }

  std::atomic<const std::uint8_t*> data_{nullptr};
  std::atomic<std::uint64_t> range_{0};  // the first byte not out << 32 | the end
};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free &&
              std::atomic<const std::uint8_t*>::is_always_lock_free);

// Makes WriteOutPendingOutput write what `output` holds to `fd`, until
// UnwatchPendingOutput. Three outputs at most; false when every place is taken.
bool WatchPendingOutput(int fd, PendingOutput& output) noexcept;
void UnwatchPendingOutput(const PendingOutput& output) noexcept;

// For the handler of a signal that ends the process: writes out what each
// watched output holds, each given up after `deadline_ms` on a file that
// takes nothing. Async-signal-safe.
void WriteOutPendingOutput(int deadline_ms) noexcept;

}  // namespace digipat
