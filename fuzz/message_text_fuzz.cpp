// Fuzz target of the escaping of outside text in messages.
//
// Any bytes through EscapeControls: what comes out holds no C0 code, no DEL
// and no UTF-8-encoded C1 code; escaping it again changes nothing (so no
// raw C1 byte is left either); and printable ASCII comes out as it went in.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "terminal/message_text.hpp"

namespace digipat {
namespace {

bool IsPlainAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

void CheckEscaped(std::string_view text, const std::string& escaped) {
  for (const char c : escaped) {
    const auto byte = static_cast<unsigned char>(c);
    FuzzCheck(byte >= 0x20 && byte != 0x7F, "no C0 code or DEL is left");
  }
  for (std::size_t i = 0; i + 1 < escaped.size(); ++i) {
    const auto second = static_cast<unsigned char>(escaped[i + 1]);
    const bool encoded_c1 =
        static_cast<unsigned char>(escaped[i]) == 0xC2 && second <= 0x9F && second >= 0x80;
    FuzzCheck(!encoded_c1, "no UTF-8-encoded C1 code is left");
  }
  FuzzCheck(EscapeControls(escaped) == escaped, "escaped text is its own escape");
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return IsPlainAscii(static_cast<unsigned char>(c)); })) {
    FuzzCheck(escaped == text, "printable ASCII is kept");
  }
}

}  // namespace
}  // namespace digipat

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  digipat::CheckEscaped(text, digipat::EscapeControls(text));
  return 0;
}
