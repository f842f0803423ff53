// The terminal's capabilities from its terminfo entry and the environment.
#include "platform/terminfo.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#if DIGIPAT_HAVE_TERMINFO
// The few functions of the terminfo library (libtinfo) that are used,
// declared here so that no development package is needed. The names are the
// library's own.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {
struct term;
int setupterm(const char* name, int fd, int* error);
char* tigetstr(const char* name);
int tigetnum(const char* name);
char* tiparm(const char* format, ...);
term* set_curterm(term* terminal);
int del_curterm(term* terminal);
}
// NOLINTEND(readability-identifier-naming)
#endif

namespace digipat {

namespace {

bool NoColourAsked() {
  const char* const value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

// TERM names a terminal that takes synchronized output (one that keeps a
// frame back until its end, or one that parses the sequence and ignores it)
// when its entry does not say so itself.
bool KnownToTakeSync() {
  const char* const value = std::getenv("TERM");
  if (value == nullptr) return false;
  const std::string_view term = value;
  constexpr std::array<std::string_view, 5> kFamilies = {"xterm", "foot", "wezterm", "alacritty",
                                                         "contour"};
  return std::ranges::any_of(kFamilies, [term](std::string_view family) {
    return term == family || (term.starts_with(family) && term[family.size()] == '-');
  });
}

#if DIGIPAT_HAVE_TERMINFO
constexpr int kShapeUnderline = 4;  // the steady shapes of the Ss parameter
constexpr int kShapeBlock = 2;
constexpr int kSyncBegin = 1;  // the Sync parameter
constexpr int kSyncEnd = 2;
constexpr std::string_view kAnsiAddressing = "\x1b[%i%p1%d;%p2%dH";

// tigetstr's answer for a name that is not a string capability: the address -1.
const char* const kNotAString =
    reinterpret_cast<const char*>(std::intptr_t{-1});  // NOLINT(performance-no-int-to-ptr)

std::string StringCapability(const char* name) {
  const char* const value = tigetstr(name);
  if (value == nullptr || value == kNotAString) return {};
  return SendableCapability(value);
}

// `format` with its parameter set to `value`, or "" when its parameters are
// not all numbers (a string parameter would be read from the number as an
// address). All nine parameters are passed, so that a format that reads
// more than the first finds zeros; tiparm's result lives until its next call.
std::string ParameterSequence(const std::string& format, int value) {
  if (format.empty() || !TakesOnlyNumbers(format)) return {};
  const char* const text = tiparm(format.c_str(), value, 0, 0, 0, 0, 0, 0, 0, 0);
  return text == nullptr ? std::string() : SendableCapability(text);
}

void ReadCursorShapes(TerminalCapabilities& capabilities) {
  // No shape is set that could not be reset.
  capabilities.default_cursor = StringCapability("Se");
  const std::string shape = capabilities.default_cursor.empty() ? "" : StringCapability("Ss");
  capabilities.underline_cursor = ParameterSequence(shape, kShapeUnderline);
  capabilities.block_cursor = ParameterSequence(shape, kShapeBlock);
  if (capabilities.underline_cursor.empty() || capabilities.block_cursor.empty()) {
    capabilities.underline_cursor.clear();
    capabilities.block_cursor.clear();
    capabilities.default_cursor.clear();
  }
}

// The entry's own synchronized output (Sync), else the ANSI one for a
// terminal known to take it; none when a half of it is missing.
void ReadSync(TerminalCapabilities& capabilities) {
  const std::string sync = StringCapability("Sync");
  if (sync.empty()) {
    if (!KnownToTakeSync()) capabilities.begin_sync.clear();
  } else {
    capabilities.begin_sync = ParameterSequence(sync, kSyncBegin);
    capabilities.end_sync = ParameterSequence(sync, kSyncEnd);
  }
  if (capabilities.begin_sync.empty() || capabilities.end_sync.empty()) {
    capabilities.begin_sync.clear();
    capabilities.end_sync.clear();
  }
}

// The entry of the terminal that TERM names; false when it has none.
bool ReadEntry(int screen_fd, TerminalCapabilities& capabilities) {
  int found = 0;
  if (setupterm(nullptr, screen_fd, &found) != 0 || found != 1) return false;
  capabilities.ansi_addressing = StringCapability("cup") == kAnsiAddressing;
  capabilities.show_cursor = StringCapability("cnorm");
  // A cursor that could not be shown again is never hidden.
  capabilities.hide_cursor =
      capabilities.show_cursor.empty() ? std::string() : StringCapability("civis");
  ReadCursorShapes(capabilities);
  ReadSync(capabilities);
  capabilities.colours = std::max(tigetnum("colors"), 0);
  del_curterm(set_curterm(nullptr));
  return true;
}
#endif

}  // namespace

bool TakesOnlyNumbers(std::string_view format) {
  // Every '%' is looked at, whatever it is in the library's reading (an
  // operation, a literal "%%", the parameter number of "%p"), so that no
  // reading of the string finds a string operation that this one misses:
  // a '%', any printf-like flags, width and precision, then 's' or 'l'.
  constexpr std::string_view kFormatPrefix = ":-+# .0123456789";
  for (std::size_t at = format.find('%'); at != std::string_view::npos;
       at = format.find('%', at + 1)) {
    const std::size_t operation = format.find_first_not_of(kFormatPrefix, at + 1);
    if (operation == std::string_view::npos) return true;
    if (format[operation] == 's' || format[operation] == 'l') return false;
  }
  return true;
}

std::string SendableCapability(std::string_view text) {
  std::string sendable;
  while (!text.empty()) {
    if (text.starts_with("$<")) {
      const std::size_t end = text.find('>');
      if (end != std::string_view::npos &&
          text.substr(2, end - 2).find_first_not_of("0123456789.*/") == std::string_view::npos) {
        text.remove_prefix(end + 1);
        continue;
      }
    }
    sendable.push_back(text.front());
    text.remove_prefix(1);
  }
  if (sendable.size() > kMaxCapabilityBytes) sendable.clear();
  return sendable;
}

TerminalCapabilities ReadTerminalCapabilities([[maybe_unused]] int screen_fd) {
  TerminalCapabilities capabilities;
  capabilities.no_colour = NoColourAsked();
#if DIGIPAT_HAVE_TERMINFO
  if (ReadEntry(screen_fd, capabilities)) return capabilities;
#endif
  if (!KnownToTakeSync()) {
    capabilities.begin_sync.clear();
    capabilities.end_sync.clear();
  }
  return capabilities;
}

}  // namespace digipat
