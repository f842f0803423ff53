// TerminalCapabilities: the sequences a terminal takes and the colours it has.
#pragma once

#include <cstddef>
#include <string>

namespace digipat {

// The longest control sequence taken from a terminal description; a longer
// one is left out, as if the terminal lacked it.
inline constexpr std::size_t kMaxCapabilityBytes = 32;

// What may be sent to a terminal: its cursor and synchronized-output
// sequences (empty when it has none), its number of colours and whether
// colour is wanted at all. The defaults are the ANSI sequences of a terminal
// emulator with 16 colours. A terminal whose cursor addressing is not the
// ANSI one takes none of the screen's sequences: it is a stream terminal.
struct TerminalCapabilities {
  std::string hide_cursor = "\x1b[?25l";
  std::string show_cursor = "\x1b[?25h";
  std::string underline_cursor = "\x1b[4 q";  // steady underline
  std::string block_cursor = "\x1b[2 q";      // steady block
  std::string default_cursor = "\x1b[0 q";    // the shape the terminal had
  std::string begin_sync = "\x1b[?2026h";     // a frame is shown whole at its end
  std::string end_sync = "\x1b[?2026l";
  bool ansi_addressing = true;  // the cursor is placed by "\x1b[row;columnH"
  int colours = 16;
  bool no_colour = false;  // the user asked for no colour (NO_COLOR)
};

// How colours are drawn: not at all (attributes as bold, blink and reverse
// video), in 8 colours with intensity as bold, or in 16 colours.
enum class ColourMode : unsigned char { kNone, kEight, kSixteen };

inline constexpr int kEightColours = 8;
inline constexpr int kSixteenColours = 16;

constexpr ColourMode ColourModeOf(const TerminalCapabilities& capabilities) {
  if (capabilities.no_colour || capabilities.colours < kEightColours) return ColourMode::kNone;
  return capabilities.colours < kSixteenColours ? ColourMode::kEight : ColourMode::kSixteen;
}

}  // namespace digipat
