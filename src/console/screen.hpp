// Screen: the cursor and the TextWindow; PutChar, MoveCursor, the KeyLine.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console_host.hpp"

namespace digipat {

// The character screen: a cursor with its PendingWrap state, the TextWindow
// (rows 1 to ScreenHeight - 1) and the bottom row outside it. The cells
// themselves are the ConsoleHost's: everything is drawn through it, and
// nothing drawn is read back.
class Screen {
 public:
  explicit Screen(ConsoleHost& host);

  int ScreenWidth() const { return width_; }
  int ScreenHeight() const { return height_; }

  // Blanks the TextWindow, redraws or blanks the bottom row, homes the cursor.
  void ClearScreen();
  // The numbered forms 0, 1 and 2; any other raises "Illegal function call".
  void ClearScreen(std::int16_t form);

  // The cursor row; in the PendingWrap state the row the next character goes to.
  std::int16_t CursorRow() const;
  // 1 to ScreenWidth + 1 (the latter is the PendingWrap state).
  int CursorColumn() const { return cursor_column_; }

  // Checks its arguments in order and raises "Illegal function call" (nothing
  // moves) when one is refused. An absent row or column keeps the current one.
  void MoveCursor(std::optional<std::int16_t> row, std::optional<std::int16_t> column,
                  std::optional<std::int16_t> visible = std::nullopt,
                  std::optional<std::int16_t> start_line = std::nullopt,
                  std::optional<std::int16_t> stop_line = std::nullopt);

  void PutChar(std::uint8_t code);
  void PutString(std::string_view text);
  void NewLine();
  void Beep();

  // Direct cursor placement for the line editor (no checks; column may be
  // ScreenWidth + 1 for PendingWrap).
  void SetCursor(int row, int column);
  void SetCursorShape(CursorShape shape);

  bool KeyLineOn() const;
  void SetKeyLine(bool on);

  // Plain console output at the cursor for reports: 13 to column 1, 10 to the
  // next row, the whole screen scrolling up on its last row. Not PutChar.
  void WriteTeletype(std::string_view text);

  // At the end of the run: the cursor shown at its place, the KeyLine removed.
  void RestoreAtExit();

 private:
  int WindowBottom() const { return height_ - 1; }
  bool InWindow(int row) const { return row >= 1 && row <= WindowBottom(); }
  // Work left over from start-up (hiding the cursor, the scroll of a cursor
  // that started on the bottom row), done at the first screen operation.
  void EnsureStarted();
  void StoreCell(int row, int column, std::uint8_t code);
  void PrintGlyph(std::uint8_t code);
  void NewLineRule();
  void ScrollWindow();
  void Tab();
  void CursorRight();
  void CursorLeft();
  void BlankRows(int top, int bottom);
  void MarkDrawn(int row) { drawn_rows_ |= RowBits(row, row); }
  static std::uint64_t RowBits(int top, int bottom);
  void ScrollDrawnRows(int bottom);
  void DrawBottomRow();
  void DrawKeyLine();
  void TeletypeLineFeed();
  void ShowCursorIfVisible();
  void ApplyCursorOptions(std::optional<std::int16_t> visible,
                          std::optional<std::int16_t> start_line);

  ConsoleHost& host_;
  int width_ = kScreenSize.columns;
  int height_ = kScreenSize.rows;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool key_line_ = false;
  bool started_ = false;
  bool scroll_at_start_ = false;
  // The shape in force (the line editor's while it waits, else the shape
  // outside line input, hidden unless a cursor option asked for one).
  CursorShape shape_ = CursorShape::kHidden;
  CursorShape outside_shape_ = CursorShape::kHidden;
  CursorShape option_shape_ = CursorShape::kUnderline;
  // The rows that may hold anything but blanks, one bit each from row 1: a
  // row that nothing has been drawn on since it was blanked needs no blanking,
  // and the console is left alone. At start the console's rows are unknown.
  std::uint64_t drawn_rows_ = ~std::uint64_t{0};
};

}  // namespace digipat
