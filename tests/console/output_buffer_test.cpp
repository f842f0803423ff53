// OutputBuffer: standard output's bytes in writes of the buffer's size, none after a failure.
#include "console/output_buffer.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace digipat {
namespace {

// Keeps every write; fails each one from `fail_from` on (counted from 0).
class RecordingWriter final : public OutputWriter {
 public:
  std::vector<std::vector<std::uint8_t>> writes;
  std::size_t fail_from = SIZE_MAX;

  bool WriteOutput(std::span<const std::uint8_t> bytes) override {
    writes.emplace_back(bytes.begin(), bytes.end());
    return writes.size() <= fail_from;
  }
};

// `count` bytes that differ from their neighbours, from `first` on.
std::vector<std::uint8_t> Bytes(std::size_t count, std::size_t first = 0) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>((first + i) % 251);
  return bytes;
}

// A full buffer is written when more comes, or at a flush; every byte goes
// out once, in order, in writes of the buffer's size but the last.
TEST(OutputBuffer, WritesWholeBuffersInOrder) {
  constexpr std::size_t kSize = kStdoutBufferSize;
  struct Row {
    std::vector<std::size_t> appends;
    std::size_t writes_before_flush;
    std::vector<std::size_t> write_sizes;
  };
  const std::vector<Row> rows = {
      {{}, 0, {}},
      {{1}, 0, {1}},
      {{kSize}, 0, {kSize}},  // exactly full: held until more comes
      {{kSize, 1}, 1, {kSize, 1}},
      {{kSize - 1, 2}, 1, {kSize, 1}},
      {{kSize + 1}, 1, {kSize, 1}},
      {{2 * kSize + 10}, 2, {kSize, kSize, 10}},
      {{2 * kSize}, 1, {kSize, kSize}},
  };
  for (const Row& row : rows) {
    RecordingWriter writer;
    OutputBuffer buffer(writer);
    std::vector<std::uint8_t> appended;
    for (const std::size_t count : row.appends) {
      const std::vector<std::uint8_t> bytes = Bytes(count, appended.size());
      buffer.Append(bytes);
      appended.insert(appended.end(), bytes.begin(), bytes.end());
    }
    const std::string name = ::testing::PrintToString(row.appends);
    EXPECT_EQ(writer.writes.size(), row.writes_before_flush) << name;
    buffer.Flush();
    std::vector<std::size_t> sizes;
    std::vector<std::uint8_t> written;
    for (const std::vector<std::uint8_t>& write : writer.writes) {
      sizes.push_back(write.size());
      written.insert(written.end(), write.begin(), write.end());
    }
    EXPECT_EQ(sizes, row.write_sizes) << name;
    EXPECT_EQ(written, appended) << name;
    buffer.Flush();
    EXPECT_EQ(writer.writes.size(), row.write_sizes.size()) << name << ": a second flush wrote";
  }
}

// After a write that fails (or gives up), nothing more is written, whether
// the buffer fills or is flushed; the bytes are dropped.
TEST(OutputBuffer, NothingIsWrittenAfterAFailedWrite) {
  for (const std::size_t failing : {0U, 1U}) {
    RecordingWriter writer;
    writer.fail_from = failing;
    OutputBuffer buffer(writer);
    buffer.Append(Bytes(kStdoutBufferSize + 1));  // a write, then one at the flush
    buffer.Flush();
    ASSERT_EQ(writer.writes.size(), failing + 1) << "failing write " << failing;
    buffer.Append(Bytes(3 * kStdoutBufferSize));
    buffer.Flush();
    EXPECT_EQ(writer.writes.size(), failing + 1) << "failing write " << failing;
  }
}

}  // namespace
}  // namespace digipat
