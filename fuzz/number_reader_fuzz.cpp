// Fuzz target of the number reader, for every item type.
//
// Any text at any start position, read as every item type: ParseNumber
// returns or raises "Overflow" or "Type mismatch" only, agrees with
// ScanNumber, stays within the text and the number length limit, and an
// Int16 result reads back from its own decimal text.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "number/number_reader.hpp"
#include "runtime/bit_cast.hpp"
#include "runtime/error_code.hpp"
#include "runtime/run_error.hpp"

namespace digipat {
namespace {

// Each input is scanned once with ScanNumber, and that one scan is the reference for four
// ParseNumber calls, one per numeric type. A call that returns goes to CheckResult and one that
// raises goes to CheckError, so both outcomes are held against the same scan. A broken property
// aborts in FuzzCheck instead of throwing, so the catch for RunError cannot swallow it.
constexpr std::array<ValueKind, 4> kAllTypes = {ValueKind::kInt16, ValueKind::kInt32,
                                                ValueKind::kSingle, ValueKind::kDouble};

bool IsOuterBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Comparing bits tells -0 from 0 and lets a NaN equal itself, which == would not do.
bool SameBits(double a, double b) { return BitCast<std::uint64_t>(a) == BitCast<std::uint64_t>(b); }
bool SameBits(float a, float b) { return BitCast<std::uint32_t>(a) == BitCast<std::uint32_t>(b); }

// For -32768 the text has six characters, so end must be 6 and next -1, the mark for no character
// left.
void CheckInt16ReadsBack(std::int16_t value) {
  const std::string text = std::to_string(value);
  const ParsedNumber again = ParseNumber(text, 0, ValueKind::kInt16);
  FuzzCheck(again.value.AsInt16() == value, "an Int16 reads back from its decimal text");
  FuzzCheck(again.end == text.size() && again.next == -1, "its decimal text is read whole");
}

// With "12  ," read from 0, scan.end is 2, while parsed.end must be 4 and parsed.next the comma.
void CheckResult(std::string_view text, ValueKind type, const NumberScan& scan,
                 const ParsedNumber& parsed) {
  FuzzCheck(parsed.value.Type() == type, "the value has the requested type");
  FuzzCheck(parsed.end >= scan.end && parsed.end <= text.size(), "end lies in the text");
  for (std::size_t i = scan.end; i < parsed.end; ++i) {
    FuzzCheck(IsOuterBlank(text[i]), "only blanks are skipped after the number");
  }
  FuzzCheck(parsed.end == text.size() || !IsOuterBlank(text[parsed.end]),
            "every blank after the number is skipped");
  // The cast keeps byte 0xFF at 255; as a signed char it would be -1 and look like the end of the
  // text.
  const int next = parsed.end < text.size() ? static_cast<std::uint8_t>(text[parsed.end]) : -1;
  FuzzCheck(parsed.next == next, "next is the character at end");
  FuzzCheck(!scan.overflow, "a number beyond range never converts");
  FuzzCheck(scan.suffix != '%' || scan.fits_int16, "a % suffix needs a 16-bit integer");
  FuzzCheck(scan.suffix != '&' || scan.has_int32, "an & suffix needs a 32-bit integer");
  switch (type) {
    case ValueKind::kInt16:
      // A value that was not scanned as a 16-bit integer has no scan.int16 to compare with, so
      // only the read-back below checks it.
      FuzzCheck(!scan.fits_int16 || parsed.value.AsInt16() == scan.int16, "Int16 as scanned");
      CheckInt16ReadsBack(parsed.value.AsInt16());
      break;
    case ValueKind::kInt32:
      FuzzCheck(!scan.has_int32 || parsed.value.AsInt32() == scan.int32, "Int32 as scanned");
      break;
    case ValueKind::kSingle:
      FuzzCheck(SameBits(parsed.value.AsSingle(), static_cast<float>(scan.value)),
                "Single is the scanned double rounded once");
      break;
    case ValueKind::kDouble:
    case ValueKind::kText:  // never chosen: the target picks a numeric kind
      FuzzCheck(SameBits(parsed.value.AsDouble(), scan.value), "Double is the scanned double");
      break;
  }
}

void CheckError(ValueKind type, const NumberScan& scan, ErrorCode code) {
  FuzzCheck(code == kOverflow || code == kTypeMismatch, "only Overflow or Type mismatch");
  if (code == kTypeMismatch) {
    FuzzCheck(scan.suffix == '%' || scan.suffix == '&', "Type mismatch comes from a suffix");
  }
  // Only Double ties Overflow to scan.overflow: 1e300 fits a double but is still too large for a
  // Single.
  if (code == kOverflow && type == ValueKind::kDouble) {
    FuzzCheck(scan.overflow, "a Double overflows only beyond the largest double");
  }
  if (code == kOverflow && type == ValueKind::kInt16) {
    FuzzCheck(!scan.fits_int16, "a 16-bit integer never overflows an Int16");
  }
}

}  // namespace
}  // namespace digipat

// The first byte picks the start position, the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace digipat;
  // Without a first byte, data[0] would be read out of bounds and size - 1 would wrap around.
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  // The + 1 makes the end of the text a possible start and avoids a modulo by zero: with three
  // characters, byte 7 gives position 3.
  const std::size_t pos = data[0] % (text.size() + 1);

  const NumberScan scan = ScanNumber(text, pos);
  // This order must hold first, since the subtraction and the indexing below rely on it.
  FuzzCheck(scan.start >= pos && scan.start <= scan.end && scan.end <= text.size(),
            "the scan lies between the start position and the end of the text");
  FuzzCheck(scan.end - scan.start <= kMaxNumberLength, "a number takes at most 255 characters");
  for (std::size_t i = pos; i < scan.start; ++i) {
    FuzzCheck(IsOuterBlank(text[i]), "only blanks are skipped before the number");
  }
  FuzzCheck(!scan.fits_int16 || scan.has_int32, "a 16-bit integer is a 32-bit integer");
  FuzzCheck(!scan.fits_int16 || scan.int16 == scan.int32, "the 16-bit value is the 32-bit one");

  for (ValueKind type : kAllTypes) {
    try {
      CheckResult(text, type, scan, ParseNumber(text, pos, type));
    } catch (const RunError& error) {
      CheckError(type, scan, error.Code());
    }
  }
  return 0;
}
