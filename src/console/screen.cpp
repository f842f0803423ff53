// Screen: the cursor and the TextWindow; PutChar, MoveCursor, the KeyLine.
#include "console/screen.hpp"

#include <algorithm>
#include <array>
#include <cassert>

#include "console/cell_grid.hpp"
#include "console/control_codes.hpp"
#include "runtime/error_code.hpp"
#include "runtime/run_error.hpp"

namespace digipat {

namespace {

// Turns printed characters, cursor moves and clears into drawing calls on the ConsoleHost.
// Printing and moving run EnsureStarted first, then update cursor_row_ and cursor_column_, and
// place the host's cursor unless it is hidden. drawn_rows_ follows what is drawn, scrolled and
// blanked, so that blank rows are not cleared again. PutChar and PutString scroll only the rows
// above the bottom one, while WriteTeletype scrolls the whole screen.
constexpr int kNarrowWidth = 40;
constexpr int kWideWidth = kScreenSize.columns;
constexpr int kDefaultHeight = kScreenSize.rows;
constexpr std::array<int, 3> kOfferedHeights = {kDefaultHeight, 43, 50};
constexpr int kKeyFieldWidth = 8;
constexpr int kMaxArgument = 255;
constexpr int kMaxScanLine = 31;
// Start lines from here on draw an underline, earlier ones a block.
constexpr int kUnderlineStartLine = 6;

static_assert(kOfferedHeights.back() <= 64, "every row has a bit of Screen::drawn_rows_");

bool OfferedHeight(int rows) {
  return std::find(kOfferedHeights.begin(), kOfferedHeights.end(), rows) != kOfferedHeights.end();
}

void CheckArgument(std::optional<std::int16_t> argument) {
  if (argument && (*argument < 0 || *argument > kMaxArgument)) {
    RaiseRunError(kIllegalFunctionCall);
  }
}

}  // namespace

// Width and height are judged separately: a console of 40 columns by 60 rows gives width 40 with
// the default height.
Screen::Screen(ConsoleHost& host) : host_(host) {
  const TextSize size = host.StartSize();
  width_ = size.columns == kNarrowWidth ? kNarrowWidth : kWideWidth;
  height_ = OfferedHeight(size.rows) ? size.rows : kDefaultHeight;

  // A console of another size is switched to ours, which homes its cursor.
  if (size.columns != width_ || size.rows != height_) return;
  const CellPosition start = host.StartCursor();
  cursor_row_ = std::clamp(start.row, 1, height_);
  cursor_column_ = std::clamp(start.column, 1, width_);
  if (cursor_row_ == height_) {
    // At height 43 a start on row 43 becomes row 42, and EnsureStarted later scrolls rows 1 to 42.
    cursor_row_ = WindowBottom();
    scroll_at_start_ = true;
  }
}

void Screen::EnsureStarted() {
  if (started_) return;
  started_ = true;
  host_.SetCursorShape(shape_);
  if (scroll_at_start_) ScrollWindow();
}

// Bit 0 stands for row 1. Rows 3 to 5 give binary 11111 without the low 11, which is 11100. A
// bottom of 64 is handled apart because shifting a 64-bit value by 64 is undefined.
std::uint64_t Screen::RowBits(int top, int bottom) {
  const std::uint64_t up_to_bottom =
      bottom >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bottom) - 1;
  return up_to_bottom & ~((std::uint64_t{1} << (top - 1)) - 1);
}

void Screen::StoreCell(int row, int column, std::uint8_t code) {
  MarkDrawn(row);
  host_.WriteCell(row, column, code, kNormalAttribute);
}

void Screen::BlankRows(int top, int bottom) {
  const std::uint64_t rows = RowBits(top, bottom);
  if ((drawn_rows_ & rows) == 0) return;
  // The console gets the whole rectangle even when only some of its rows were
  // drawn on, as a terminal takes a clear of most of it for a finished display.
  drawn_rows_ &= ~rows;
  host_.BlankRect(TextRect{top, 1, bottom, width_}, kNormalAttribute);
}

void Screen::DrawBottomRow() {
  if (key_line_) {
    DrawKeyLine();
  } else {
    BlankRows(height_, height_);
  }
}

// One field per function key: its number, then its text (none is assigned)
// padded to 7 columns, then a blank.
void Screen::DrawKeyLine() {
  std::array<std::uint8_t, kWideWidth> row{};
  std::fill(row.begin(), row.end(), kBlank);
  const int fields = std::min(width_, kWideWidth) / kKeyFieldWidth;
  for (int key = 1; key <= fields; ++key) {
    const auto at = static_cast<std::size_t>(key - 1) * std::size_t{kKeyFieldWidth};
    if (key >= 10) {
      row[at] = static_cast<std::uint8_t>('0' + key / 10);
      row[at + 1] = static_cast<std::uint8_t>('0' + key % 10);
    } else {
      row[at] = static_cast<std::uint8_t>('0' + key);
    }
  }
  MarkDrawn(height_);
  host_.WriteRun(height_, 1,
                 std::span<const std::uint8_t>(row.data(), static_cast<std::size_t>(width_)),
                 kNormalAttribute);
}

void Screen::ClearScreen() {
  EnsureStarted();
  BlankRows(1, WindowBottom());
  DrawBottomRow();
  cursor_row_ = 1;
  cursor_column_ = 1;
  ShowCursorIfVisible();
}

// Form 1 changes nothing, and form 2 differs from form 0 in leaving the bottom row untouched.
void Screen::ClearScreen(std::int16_t form) {
  switch (form) {
    case 0:
      // Rows 1 to ScreenHeight - 1 whatever the window: the same rows here.
      ClearScreen();
      return;
    case 1:
      return;
    case 2:
      EnsureStarted();
      BlankRows(1, WindowBottom());
      cursor_row_ = 1;
      cursor_column_ = 1;
      ShowCursorIfVisible();
      return;
    default:
      RaiseRunError(kIllegalFunctionCall);
  }
}

// Foretells what NewLineRule would do, without moving the cursor. At height 43 in PendingWrap, row
// 10 gives 11, row 42 stays 42 because the window scrolls, and row 43 gives 42.
std::int16_t Screen::CursorRow() const {
  int row = cursor_row_;
  if (cursor_column_ > width_) {
    if (row == height_) {
      row = WindowBottom();
    } else if (row < WindowBottom()) {
      ++row;
    }
  }
  return static_cast<std::int16_t>(row);
}

// The checks all come before EnsureStarted, so a refused call neither draws nor changes the
// screen's state.
void Screen::MoveCursor(std::optional<std::int16_t> row, std::optional<std::int16_t> column,
                        std::optional<std::int16_t> visible, std::optional<std::int16_t> start_line,
                        std::optional<std::int16_t> stop_line) {
  CheckArgument(row);
  CheckArgument(column);
  CheckArgument(visible);
  CheckArgument(start_line);
  CheckArgument(stop_line);
  if (visible && *visible > 1) RaiseRunError(kIllegalFunctionCall);
  if (start_line && *start_line > kMaxScanLine) RaiseRunError(kIllegalFunctionCall);
  if (stop_line && (*stop_line > kMaxScanLine || !start_line)) {
    RaiseRunError(kIllegalFunctionCall);
  }
  if (row) {
    // The bottom row can be addressed only while the key line does not occupy it.
    const bool bottom_row_free = *row == height_ && !key_line_;
    if (!InWindow(*row) && !bottom_row_free) RaiseRunError(kIllegalFunctionCall);
  }
  if (column && (*column < 1 || *column > width_)) RaiseRunError(kIllegalFunctionCall);

  EnsureStarted();
  if (row) cursor_row_ = *row;
  if (column) cursor_column_ = *column;
  ApplyCursorOptions(visible, start_line);
  ShowCursorIfVisible();
}

void Screen::ApplyCursorOptions(std::optional<std::int16_t> visible,
                                std::optional<std::int16_t> start_line) {
  if (!visible && !start_line) return;
  // When the two differ, the line editor's shape is in force: a new choice is then only stored,
  // until SetCursorShape gets kHidden.
  const bool was_outside = shape_ == outside_shape_;
  if (start_line) {
    option_shape_ =
        *start_line >= kUnderlineStartLine ? CursorShape::kUnderline : CursorShape::kHalfBlock;
    if (outside_shape_ != CursorShape::kHidden) outside_shape_ = option_shape_;
  }
  if (visible) outside_shape_ = *visible == 1 ? option_shape_ : CursorShape::kHidden;
  if (was_outside && shape_ != outside_shape_) {
    shape_ = outside_shape_;
    host_.SetCursorShape(shape_);
  }
}

// Carriage return and line feed each make a complete line end, so the pair 13, 10 makes two. Form
// feed returns early because ClearScreen has already placed the cursor.
void Screen::PutChar(std::uint8_t code) {
  EnsureStarted();
  switch (code) {
    case kBell:
      Beep();
      return;
    case kTab:
      Tab();
      break;
    case kLineFeed:
    case kCarriageReturn:
      NewLineRule();
      break;
    case kCursorHome:
      cursor_row_ = 1;
      cursor_column_ = 1;
      break;
    case kFormFeed:
      ClearScreen();
      return;
    case kCursorRight:
      CursorRight();
      break;
    case kCursorLeft:
      CursorLeft();
      break;
    case kCursorUp:
      if (InWindow(cursor_row_ - 1)) --cursor_row_;
      break;
    case kCursorDown:
      if (InWindow(cursor_row_ + 1)) ++cursor_row_;
      break;
    default:
      PrintGlyph(code);
      break;
  }
  ShowCursorIfVisible();
}

// The wrap waits for the next glyph: filling the last column leaves cursor_column_ at width_ + 1,
// so a full bottom line does not scroll yet.
void Screen::PrintGlyph(std::uint8_t code) {
  if (cursor_column_ > width_) NewLineRule();
  StoreCell(cursor_row_, cursor_column_, code);
  ++cursor_column_;
}

// Prints at least one blank, so a cursor already on a tab stop goes on to the next.
void Screen::Tab() {
  do {
    PrintGlyph(kBlank);
  } while ((cursor_column_ - 1) % kTabStop != 0);
}

// In the PendingWrap state the cursor stands on the last column.
void Screen::CursorRight() {
  if (cursor_column_ < width_) {
    ++cursor_column_;
  } else if (InWindow(cursor_row_ + 1)) {
    ++cursor_row_;
    cursor_column_ = 1;
  }
}

void Screen::CursorLeft() {
  if (cursor_column_ > 1) {
    // PendingWrap counts as the last column: at width 40, column 41 goes to 39, just as column 40
    // does.
    cursor_column_ = std::min(cursor_column_, width_) - 1;
  } else if (InWindow(cursor_row_ - 1)) {
    --cursor_row_;
    cursor_column_ = width_;
  }
}

// On the window's last row the window scrolls and the cursor stays. From the bottom row the window
// scrolls too and the cursor comes back into it, leaving the bottom row's cells alone.
void Screen::NewLineRule() {
  cursor_column_ = 1;
  if (cursor_row_ == WindowBottom()) {
    ScrollWindow();
  } else if (cursor_row_ == height_) {
    ScrollWindow();
    cursor_row_ = WindowBottom();
  } else {
    ++cursor_row_;
  }
}

void Screen::ScrollWindow() {
  const int bottom = WindowBottom();
  ScrollDrawnRows(bottom);
  host_.ScrollUp(1, bottom, kNormalAttribute);
}

// Rows 2 to `bottom` move up by one and `bottom` comes in blank.
void Screen::ScrollDrawnRows(int bottom) {
  const std::uint64_t rows = RowBits(1, bottom);
  // Masking before the shift keeps the bit of the row below `bottom` from sliding into it; row 1's
  // old bit drops out.
  drawn_rows_ = (drawn_rows_ & ~rows) | ((drawn_rows_ & rows) >> 1);
}

void Screen::PutString(std::string_view text) {
  EnsureStarted();
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<std::uint8_t>(c) >= kFirstPrintable;
  });
  const auto length = static_cast<int>(text.size());
  // Only text that ends within the row goes out as one run. At width 40 and column 1, 40
  // characters fit and leave PendingWrap; 41 go through PutChar, which wraps where needed.
  if (!printable || cursor_column_ - 1 + length > width_) {
    for (char c : text) PutChar(static_cast<std::uint8_t>(c));
    return;
  }
  if (length == 0) return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  MarkDrawn(cursor_row_);
  host_.WriteRun(cursor_row_, cursor_column_, std::span<const std::uint8_t>(bytes, text.size()),
                 kNormalAttribute);
  cursor_column_ += length;
  ShowCursorIfVisible();
}

void Screen::NewLine() { PutChar(kCarriageReturn); }

void Screen::Beep() {
  EnsureStarted();
  host_.Bell();
}

void Screen::SetCursor(int row, int column) {
  assert(row >= 1 && row <= height_ && column >= 1 && column <= width_ + 1);
  EnsureStarted();
  cursor_row_ = row;
  cursor_column_ = column;
  ShowCursorIfVisible();
}

void Screen::SetCursorShape(CursorShape shape) {
  EnsureStarted();
  // Hidden ends the line editor's shape: the shape outside line input returns.
  shape_ = shape == CursorShape::kHidden ? outside_shape_ : shape;
  host_.SetCursorShape(shape_);
  // The host is not told of moves while the cursor is hidden, so its place is caught up here.
  ShowCursorIfVisible();
}

void Screen::ShowCursorIfVisible() {
  if (shape_ == CursorShape::kHidden) return;
  host_.PlaceCursor(cursor_row_, std::min(cursor_column_, width_));
}

bool Screen::KeyLineOn() const { return key_line_; }

void Screen::SetKeyLine(bool on) {
  EnsureStarted();
  // Turning off a key line that is already off keeps any text on the bottom row; turning it on
  // again redraws it.
  if (!on && !key_line_) return;
  key_line_ = on;
  DrawBottomRow();
}

// Here a carriage return keeps the row and a line feed keeps the column; other codes, control
// codes included, are drawn as cells.
void Screen::WriteTeletype(std::string_view text) {
  EnsureStarted();
  for (char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code == kCarriageReturn) {
      cursor_column_ = 1;
    } else if (code == kLineFeed) {
      TeletypeLineFeed();
    } else {
      if (cursor_column_ > width_) {
        cursor_column_ = 1;
        TeletypeLineFeed();
      }
      StoreCell(cursor_row_, cursor_column_, code);
      ++cursor_column_;
    }
  }
  ShowCursorIfVisible();
}

// Plain console output owns the whole screen: it scrolls all rows.
void Screen::TeletypeLineFeed() {
  if (cursor_row_ < height_) {
    ++cursor_row_;
    return;
  }
  // The bottom row is included, so a key line shown there scrolls up too.
  ScrollDrawnRows(height_);
  host_.ScrollUp(1, height_, kNormalAttribute);
}

// Without an earlier screen operation nothing has been drawn, so there is nothing to restore.
void Screen::RestoreAtExit() {
  if (!started_) return;
  if (key_line_) SetKeyLine(false);
  shape_ = CursorShape::kUnderline;
  host_.PlaceCursor(cursor_row_, std::min(cursor_column_, width_));
  host_.SetCursorShape(shape_);
  host_.Flush();
}

}  // namespace digipat
