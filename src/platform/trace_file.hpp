// TraceFile: the file of --trace or --weights, created or emptied at start, then appended to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/full_writes.hpp"
#include "platform/pending_output.hpp"
#include "trainer/presentation_trace.hpp"

namespace digipat {

// The trace device of --trace and of --weights: a file created, or emptied, at start, and
// written to for appending, so that a file emptied from outside mid-run (a
// log rotation's copy and truncate) goes on at its new end, with no hole.
//
// The descriptor is the program's own and non-blocking: a pipe with no reader
// fails to open rather than waiting for one, and a write that waits does so
// in poll(), where a break or a stop gives it up, with every write after it.
// The whole lines that the program holds for it are written out if a signal
// ends the process.
class TraceFile final : public TraceDevice {
 public:
  // `what` names the file in the failures' texts, as in "weights file".
  explicit TraceFile(std::string what = "trace file") : what_(std::move(what)) {}
  ~TraceFile() override;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Returns what failed ("" when all is well).
  std::string Open(const std::string& path);
  // What a waiting write gives up for, from now on.
  void GiveUpFor(const GiveUpWatch& watch) { give_up_.emplace(watch); }
  // False when the bytes could not all be written; Failure() then says why.
  // Once a write has been given up, the bytes are dropped.
  bool Write(std::span<const std::uint8_t> bytes) override;
  // The whole lines that the next Write is to begin with.
  void Hold(std::span<const std::uint8_t> whole_lines) override;
  // Closes the file: a failure to close loses what the system still held.
  // Returns Failure().
  std::string Close();
  // What failed, as the report line says it ("" when nothing did).
  const std::string& Failure() const { return failure_; }

 private:
  int fd_ = -1;
  std::string what_;
  std::string path_;
  std::string failure_;
  std::optional<GiveUpWatch> give_up_;
  PendingOutput pending_;
  bool given_up_ = false;
};

}  // namespace digipat
