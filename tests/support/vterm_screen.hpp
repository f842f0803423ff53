// VtScreen: a libvterm screen for tests, bytes in, cells and cursor out.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_host.hpp"
#include "terminal/cp437.hpp"

namespace digipat::testing {

// A terminal emulator screen for tests: bytes in, cells and cursor out.
class VtScreen {
 public:
  VtScreen(int rows, int columns) : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VtScreen::OnTermProp;
    callbacks_.bell = &VtScreen::OnBell;
    // libvterm keeps the pointer to the callback table, so the table is a member that lives as
    // long as the terminal. The last argument comes back as `user` in OnTermProp and OnBell, which
    // is also why the object must not be copied.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // The reset comes after the callbacks are set, so the cursor properties it announces reach
    // OnTermProp.
    vterm_screen_reset(screen_, 1);
  }
  // The screen belongs to the terminal and is freed with it.
  ~VtScreen() { vterm_free(vt_); }
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void Feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }

  VTermScreenCell CellAt(int row, int column) const {
    VTermScreenCell cell{};
    // Callers count from 1 and libvterm from 0: CellAt(1, 1) reads position 0, 0.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  char32_t CodePointAt(int row, int column) const {
    // Only the first code point is taken, so combining marks are ignored. A cell with no character
    // holds 0 and reads as a space, the same as a written space.
    const char32_t c = CellAt(row, column).chars[0];
    return c == 0 ? U' ' : c;
  }
  // The palette index of a cell's colours, or -1 for the terminal's default.
  static int ColourIndex(const VTermColor& colour, bool foreground) {
    // The default flag is tested first because a default colour also carries an indexed or RGB
    // value. An RGB colour that is not the default gives -2.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
      return -1;
    }
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
  }
  int ForegroundAt(int row, int column) const { return ColourIndex(CellAt(row, column).fg, true); }
  int BackgroundAt(int row, int column) const { return ColourIndex(CellAt(row, column).bg, false); }
  bool BlinkAt(int row, int column) const { return CellAt(row, column).attrs.blink != 0; }
  bool BoldAt(int row, int column) const { return CellAt(row, column).attrs.bold != 0; }
  bool ReverseAt(int row, int column) const { return CellAt(row, column).attrs.reverse != 0; }

  // A row as character codes of the PC set ('?' for a glyph it lacks).
  std::string RowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) {
      const char32_t c = CodePointAt(row, column);
      // The lookup answers an optional, so a glyph outside the set still takes one char and text
      // position column - 1 stays true.
      const auto code = Cp437FromCodePoint(c);
      text.push_back(code ? static_cast<char>(*code) : '?');
    }
    return text;
  }
  std::string ScreenText() const {
    std::string text;
    // The last row gets its newline too: 25 rows of 80 columns give 25 x 81 = 2025 chars.
    for (int row = 1; row <= rows_; ++row) text += RowText(row) + "\n";
    return text;
  }

  CellPosition Cursor() const {
    VTermPos pos;
    // The position is read from the emulator's state at the time of the call, then moved from base
    // 0 to base 1.
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return CellPosition{pos.row + 1, pos.col + 1};
  }
  bool CursorVisible() const { return cursor_visible_; }
  int CursorShapeValue() const { return cursor_shape_; }
  int Bells() const { return bells_; }

  // What the emulator answers (replies to queries), to pass back as input.
  std::string TakeOutput() {
    // Reading takes the bytes out of the emulator, so a second call returns only newer replies.
    // Replies longer than the buffer come in pieces until a read gives 0.
    std::string out;
    char buffer[256];
    while (std::size_t n = vterm_output_read(vt_, buffer, sizeof buffer)) out.append(buffer, n);
    return out;
  }

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

 private:
  // A static function, as the C interface needs; `user` is the object given to
  // vterm_screen_set_callbacks. Other properties are accepted and ignored, and 1 reports the call
  // as handled.
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
    return 1;
  }
  static int OnBell(void* user) {
    ++static_cast<VtScreen*>(user)->bells_;
    return 1;
  }

  int rows_;
  int columns_;
  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int bells_ = 0;
};

}  // namespace digipat::testing
