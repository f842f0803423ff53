// The terminal's capabilities from its terminfo entry and the environment.
#pragma once

#include <string>
#include <string_view>

#include "terminal/terminal_capabilities.hpp"

namespace digipat {

// The capabilities of the terminal on `screen_fd`, of the kind TERM names: its
// cursor hiding and showing (civis, cnorm), its cursor shapes (Ss with Se),
// its synchronized output (Sync), its number of colours and whether its
// cursor addressing (cup) is the ANSI one, from its terminfo entry; the ANSI
// defaults when TERM has no entry or the program was built without terminfo.
// Synchronized output without Sync only where TERM names a terminal known to
// take it (the xterm, foot, wezterm, alacritty and contour families). NO_COLOR set
// and not empty asks for no colour. Call once, from the main thread, before
// other threads start: the terminfo library keeps global state while it reads.
TerminalCapabilities ReadTerminalCapabilities(int screen_fd);

// Whether every parameter that the terminfo string `format` reads is a
// number: false when it may output one as a string (%s, %:-5s) or take its
// length (%l), since a number passed there would be read as an address. A
// '%' before "s" or "l" in any sense ("%%s" too) counts.
bool TakesOnlyNumbers(std::string_view format);

// A terminfo string as it is sent: without its padding delays ("$<5>",
// "$<2*/>"), which only a slow terminal needs; empty when what is left is
// longer than kMaxCapabilityBytes.
std::string SendableCapability(std::string_view text);

}  // namespace digipat
