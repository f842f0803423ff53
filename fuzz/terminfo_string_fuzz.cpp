// Fuzz target of the terminfo strings that the program takes from an entry.
//
// Any bytes as a terminfo string (up to its first NUL). The sendable form is
// never longer than kMaxCapabilityBytes; and a string that TakesOnlyNumbers
// accepts is expanded by the terminfo library with nine number parameters,
// as the program does, without reading a number as an address.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "platform/terminfo.hpp"
#include "terminal/terminal_capabilities.hpp"

#if DIGIPAT_HAVE_TERMINFO
// NOLINTBEGIN(readability-identifier-naming)
extern "C" char* tiparm(const char* format, ...);
// NOLINTEND(readability-identifier-naming)
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace digipat;
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  FuzzContext() = text;
  FuzzCheck(SendableCapability(text).size() <= kMaxCapabilityBytes,
            "a sendable string fits the longest sequence taken");
#if DIGIPAT_HAVE_TERMINFO
  if (TakesOnlyNumbers(text)) {
    const char* const expanded = tiparm(text.c_str(), 4, 0, 0, 0, 0, 0, 0, 0, 0);
    if (expanded != nullptr) SendableCapability(expanded);
  }
#endif
  return 0;
}
