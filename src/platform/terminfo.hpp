// The terminal's capabilities from its terminfo entry and the environment.
#pragma once

#include <string>
#include <string_view>

#include "terminal/terminal_capabilities.hpp"

namespace digipat {

// The capabilities of the terminal on `screen_fd`, of the kind TERM names: its
// cursor hiding and showing (civis, cnorm), its cursor shapes (Ss with Se)
// and its number of colours, from its terminfo entry; the ANSI defaults when
// TERM has no entry or the program was built without terminfo. NO_COLOR set
// and not empty asks for no colour. Call once, from the main thread, before
// other threads start: the terminfo library keeps global state while it reads.
TerminalCapabilities ReadTerminalCapabilities(int screen_fd);

// A terminfo string as it is sent: without its padding delays ("$<5>",
// "$<2*/>"), which only a slow terminal needs; empty when what is left is
// longer than kMaxCapabilityBytes.
std::string SendableCapability(std::string_view text);

}  // namespace digipat
