// PendingOutput: an output file's whole lines not yet written, for an ending signal.
#include "platform/pending_output.hpp"

#include <algorithm>

namespace digipat {

namespace {

// Keeps a small table of outputs whose unwritten lines a signal handler can still send. The
// program's thread calls Hold, then Wrote as bytes go out, then Release; the handler walks the
// table and writes what Held returns. A place is free while its output is null, and the steps are
// ordered so that an interruption between two stores finds consistent values.
struct Watched {
  std::atomic<int> fd{-1};
  std::atomic<const PendingOutput*> output{nullptr};
};

std::array<Watched, 3> g_watched;  // the printer, the trace and the weights

}  // namespace

void PendingOutput::Hold(std::span<const std::uint8_t> bytes) noexcept {
  const std::size_t size = std::min(bytes.size(), kMaxHeld);
  if (data_.load(std::memory_order_relaxed) != bytes.data()) {
    // Emptied before the pointer changes: a handler that runs between the stores sees nothing
    // held, not the old range applied to the new buffer.
    range_.store(0, std::memory_order_release);
    data_.store(bytes.data(), std::memory_order_release);
  }
  range_.store(Range(0, size), std::memory_order_release);
}

void PendingOutput::Release() noexcept { range_.store(0, std::memory_order_release); }

void PendingOutput::Wrote(std::size_t count) noexcept {
  const std::uint64_t range = range_.load(std::memory_order_relaxed);
  const std::uint64_t end = range & kMaxHeld;
  // With 0 to 100 held and 30 written, the range becomes 30 to 100; a count past the end stops at
  // 100, which Held returns as empty.
  const std::uint64_t first = std::min<std::uint64_t>((range >> 32U) + count, end);
  range_.store(Range(first, end), std::memory_order_release);
}

std::span<const std::uint8_t> PendingOutput::Held() const noexcept {
  const std::uint64_t range = range_.load(std::memory_order_acquire);
  const std::uint8_t* data = data_.load(std::memory_order_acquire);
  const auto first = static_cast<std::size_t>(range >> 32U);
  const auto end = static_cast<std::size_t>(range & kMaxHeld);
  if (data == nullptr || first >= end) return {};
  return {data + first, end - first};
}

bool WatchPendingOutput(int fd, PendingOutput& output) noexcept {
  for (Watched& place : g_watched) {
    if (place.output.load() != nullptr) continue;
    // The descriptor goes in first, because a non-null output is what makes the handler use the
    // place.
    place.fd.store(fd);
    place.output.store(&output);
    return true;
  }
  return false;
}

void UnwatchPendingOutput(const PendingOutput& output) noexcept {
  for (Watched& place : g_watched) {
    if (place.output.load() == &output) place.output.store(nullptr);
  }
}

void WriteOutPendingOutput(int deadline_ms) noexcept {
  for (const Watched& place : g_watched) {
    const PendingOutput* output = place.output.load();
    if (output == nullptr) continue;
    const std::span<const std::uint8_t> held = output->Held();
    WriteWithinDeadline(place.fd.load(), {reinterpret_cast<const char*>(held.data()), held.size()},
                        deadline_ms);
  }
}

}  // namespace digipat
