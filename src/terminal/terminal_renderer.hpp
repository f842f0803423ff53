// TerminalRenderer: a cell grid to the ANSI/VT bytes of one frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/cell_grid.hpp"
#include "console/console_host.hpp"
#include "terminal/terminal_capabilities.hpp"

namespace digipat {

// Turns a cell grid and its cursor into the ANSI/VT bytes that bring a terminal
// from the last frame to this one: only changed cells, the grid at the top
// left of the terminal and clipped to it, one synchronized-output block per
// frame where the terminal takes synchronized output. Data never becomes a control byte: every code
// is drawn as its glyph (UTF-8, or the nearest ASCII form without UTF-8). Only the sequences of
// `capabilities` are sent: a cursor sequence the terminal lacks is left out,
// and colours are drawn as its colour mode allows. The output buffer is
// sized once, so rendering allocates nothing.
class TerminalRenderer {
 public:
  TerminalRenderer(TextSize grid, TextSize terminal, bool utf8,
                   TerminalCapabilities capabilities = {});

  // A new terminal size; the next frame is drawn in full.
  void SetTerminalSize(TextSize terminal);
  // The next frame clears the terminal and draws everything (after a resize,
  // a stop and continue, or anything else that wrote to the terminal).
  void RequestFullRedraw();

  // `drawn` is the grid as the program drew it, of the size given at
  // construction; it is compared with the grid the terminal shows. The cursor
  // column may be grid.columns + 1 (drawn in the last column). Returns the
  // frame's bytes, valid until the next call; empty when nothing changed.
  std::string_view Render(const CellGrid& drawn, CellPosition cursor, CursorShape shape);

  // The cursor place on the terminal for a cursor of the grid (clipped).
  CellPosition TerminalPlace(CellPosition cursor) const;

 private:
  static constexpr int kUnknown = -1;

  void DrawCell(int row, int column, Cell cell);
  void DrawCursor(CellPosition cursor, CursorShape shape);
  void MoveTo(int row, int column);
  void Append(std::string_view text);
  void AppendNumber(int value);

  // What the terminal shows, where known; its size is the grid size.
  CellGrid shown_;
  TextSize terminal_;
  bool utf8_;
  TerminalCapabilities capabilities_;
  ColourMode colours_;
  bool full_redraw_ = true;
  std::string out_;
  // What the terminal is known to hold; kUnknown when it is not known.
  int pen_attribute_ = kUnknown;
  int term_row_ = kUnknown;
  int term_column_ = kUnknown;
  int cursor_shown_ = kUnknown;
  int shape_sent_ = kUnknown;
};

// The SGR sequence that selects `attribute` (foreground in the low nibble,
// background in bits 4 to 6, blink in bit 7). The normal attribute, light
// grey on black, is the terminal's own default colours: "\x1b[0m". Any other
// is drawn in its colours, e.g. "\x1b[0;30;47m" for 0x70, its intensity as
// the bright colours 90 to 97 (16 colours) or as bold (8 colours); without
// colour, intensity is bold and a background other than black reverse video
// ("\x1b[0;7m" for 0x70).
void AppendAttributeSequence(std::uint8_t attribute, ColourMode colours, std::string& out);

// `shown` becomes `drawn` with the cells of `layer` in the cells that `drawn`
// leaves free (blanked and not written since), so that the layer never hides
// what was drawn: text written over the layer replaces it whole, the blanks
// between its words included. All three grids are of one size. What a
// terminal is sent with a view layer.
void ShowLayerInBlanks(const CellGrid& drawn, const CellGrid& layer, CellGrid& shown);

}  // namespace digipat
