// PageDownload: a run's trace or weights CSV kept in memory, for the page's downloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "trainer/line_buffer.hpp"

namespace digipat {

// The bytes a run writes to its trace or its weights file, kept whole in one
// buffer reserved once for a whole run, so that a run's writes only copy.
// Cleared as each run begins; what a run ended by a break had written stays.
class PageDownload final : public TraceDevice {
 public:
  explicit PageDownload(std::size_t whole_run_bytes) { bytes_.reserve(whole_run_bytes); }

  // False when memory ran out: the run then ends with its trace failure.
  bool Write(std::span<const std::uint8_t> bytes) override;
  void Clear() { bytes_.clear(); }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The page's two downloads, the trace and the weights, kept between runs.
PageDownload& PageTraceDownload();
PageDownload& PageWeightsDownload();

}  // namespace digipat
