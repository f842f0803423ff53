// The terminal's capabilities from its terminfo entry and the environment.
#include "platform/terminfo.hpp"

#include <algorithm>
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

#if DIGIPAT_HAVE_TERMINFO
constexpr int kShapeUnderline = 4;  // the steady shapes of the Ss parameter
constexpr int kShapeBlock = 2;

// tigetstr's answer for a name that is not a string capability: the address -1.
const char* const kNotAString =
    reinterpret_cast<const char*>(std::intptr_t{-1});  // NOLINT(performance-no-int-to-ptr)

std::string StringCapability(const char* name) {
  const char* const value = tigetstr(name);
  if (value == nullptr || value == kNotAString) return {};
  return SendableCapability(value);
}

// The shape sequence for `shape`; tiparm's result lives until its next call.
std::string ShapeSequence(const std::string& format, int shape) {
  const char* const value = tiparm(format.c_str(), shape);
  return value == nullptr ? std::string() : SendableCapability(value);
}

// The entry of the terminal that TERM names, or the ANSI defaults.
void ReadEntry(int screen_fd, TerminalCapabilities& capabilities) {
  int found = 0;
  if (setupterm(nullptr, screen_fd, &found) != 0 || found != 1) return;
  capabilities.show_cursor = StringCapability("cnorm");
  // A cursor that could not be shown again is never hidden.
  capabilities.hide_cursor =
      capabilities.show_cursor.empty() ? std::string() : StringCapability("civis");
  // Nor is a shape set that could not be reset.
  capabilities.default_cursor = StringCapability("Se");
  const std::string shape = capabilities.default_cursor.empty() ? "" : StringCapability("Ss");
  capabilities.underline_cursor = shape.empty() ? "" : ShapeSequence(shape, kShapeUnderline);
  capabilities.block_cursor = shape.empty() ? "" : ShapeSequence(shape, kShapeBlock);
  if (capabilities.underline_cursor.empty() || capabilities.block_cursor.empty()) {
    capabilities.underline_cursor.clear();
    capabilities.block_cursor.clear();
    capabilities.default_cursor.clear();
  }
  capabilities.colours = std::max(tigetnum("colors"), 0);
  del_curterm(set_curterm(nullptr));
}
#endif

}  // namespace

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
  ReadEntry(screen_fd, capabilities);
#endif
  return capabilities;
}

}  // namespace digipat
