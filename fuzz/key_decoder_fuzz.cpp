// Fuzz target of the terminal key decoder.
//
// Any byte stream into the terminal key decoder. Every result is a valid key
// (or a refused character); a printable ASCII byte met outside a sequence is
// that character; draining after a run of bytes gives the first results of
// draining after every byte (the decoder keeps at most kOutputCapacity); and
// FlushIncomplete returns the decoder to the state of a fresh one.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/console_host.hpp"
#include "fuzz_check.hpp"
#include "terminal/key_decoder.hpp"

namespace digipat {
namespace {

constexpr std::size_t kHeldResults = 8;  // what the decoder keeps between drains
constexpr int kFunctionKeys = 12;

void CheckValid(const DecodedKey& decoded) {
  if (decoded.kind == DecodedKey::Kind::kRefused) return;
  FuzzCheck(decoded.kind == DecodedKey::Kind::kKey, "a result is a key or a refusal");
  const Key& key = decoded.key;
  if (key.kind == Key::Kind::kCharacter) {
    FuzzCheck(key.named == NamedKey::kNone, "a character key names no key");
    return;
  }
  FuzzCheck(key.kind == Key::Kind::kNamed, "a decoded key is a character or a named key");
  FuzzCheck(key.named != NamedKey::kNone && key.named <= NamedKey::kOther, "a known named key");
  if (key.named == NamedKey::kFunction) {
    FuzzCheck(key.code >= 1 && key.code <= kFunctionKeys, "a function key is F1 to F12");
  }
}

void Drain(KeyDecoder& decoder, std::vector<DecodedKey>& out) {
  DecodedKey decoded;
  while (decoder.Next(decoded)) {
    CheckValid(decoded);
    out.push_back(decoded);
  }
}

// Decodes byte by byte, draining after each, and flushes at the end.
std::vector<DecodedKey> DecodeSteadily(bool utf8, const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder(utf8);
  std::vector<DecodedKey> keys;
  for (std::size_t i = 0; i < size; ++i) {
    const bool in_sequence = decoder.Incomplete();
    const std::size_t before = keys.size();
    decoder.Feed(data[i]);
    Drain(decoder, keys);
    FuzzCheck(keys.size() - before < kHeldResults, "one byte gives fewer results than are held");
    if (!in_sequence && data[i] >= 0x20 && data[i] < 0x7F) {
      FuzzCheck(keys.size() == before + 1 && keys.back().kind == DecodedKey::Kind::kKey &&
                    keys.back().key == Key::Character(data[i]),
                "a printable ASCII byte is its own character");
    }
  }
  decoder.FlushIncomplete();
  FuzzCheck(!decoder.Incomplete(), "nothing is held after a flush");
  Drain(decoder, keys);
  return keys;
}

}  // namespace
}  // namespace digipat

// First byte: bit 0 UTF-8 off, the rest the length of the runs fed between
// drains. Then the bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace digipat;
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 1U) == 0;
  const std::size_t run = 1 + (data[0] >> 1) % 16;
  const std::uint8_t* bytes = data + 1;
  const std::size_t count = size - 1;

  const std::vector<DecodedKey> steady = DecodeSteadily(utf8, bytes, count);

  // Runs of bytes between drains: each run's results are the first of those
  // the same bytes give one at a time.
  KeyDecoder decoder(utf8);
  KeyDecoder single(utf8);
  for (std::size_t start = 0; start < count; start += run) {
    std::vector<DecodedKey> at_once;
    std::vector<DecodedKey> one_by_one;
    for (std::size_t i = start; i < start + run && i < count; ++i) {
      decoder.Feed(bytes[i]);
      single.Feed(bytes[i]);
      Drain(single, one_by_one);
    }
    Drain(decoder, at_once);
    one_by_one.resize(std::min(one_by_one.size(), kHeldResults));
    FuzzCheck(at_once == one_by_one, "a run of bytes decodes as its bytes one at a time");
    FuzzCheck(decoder.Incomplete() == single.Incomplete(), "the same state after a run");
  }

  // A decoder that has decoded anything and been flushed decodes like a new one.
  decoder.FlushIncomplete();
  std::vector<DecodedKey> again;
  Drain(decoder, again);
  again.clear();
  for (std::size_t i = 0; i < count; ++i) {
    decoder.Feed(bytes[i]);
    Drain(decoder, again);
  }
  decoder.FlushIncomplete();
  Drain(decoder, again);
  FuzzCheck(again == steady, "a flushed decoder decodes like a new one");
  return 0;
}
