// TerminalRenderer: a cell grid to the ANSI/VT bytes of one frame.
#include "terminal/terminal_renderer.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include "terminal/cp437.hpp"
#include "terminal/decimal_text.hpp"

namespace digipat {

namespace {

// Autowrap is off while a frame draws: a glyph that the terminal shows two
// cells wide in the last column then cannot wrap or scroll the screen.
constexpr std::string_view kWrapOff = "\x1b[?7l";
constexpr std::string_view kWrapOn = "\x1b[?7h";
constexpr std::string_view kClearAll = "\x1b[0m\x1b[H\x1b[2J";

// Worst case of one cell: a cursor move, a colour change and a 3-byte glyph.
constexpr std::size_t kMaxCellBytes = 10 + 16 + 3;
constexpr std::size_t kFrameOverheadBytes = 256;

constexpr std::uint8_t kForegroundMask = 0x07;
constexpr std::uint8_t kIntensityBit = 0x08;
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr int kBackgroundShift = 4;
// PC colour order (blue, green, red bits) to ANSI colour order (red, green, blue).
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsAsciiGlyph(std::uint8_t code) { return code >= 0x20 && code < 0x7F; }

// The SGR parameters of the colours and intensity of `attribute`.
void AppendColours(std::uint8_t attribute, ColourMode colours, std::string& out) {
  const bool intense = (attribute & kIntensityBit) != 0;
  const int foreground = kAnsiColour[attribute & kForegroundMask];
  const int background = kAnsiColour[(attribute >> kBackgroundShift) & kForegroundMask];
  if (colours == ColourMode::kNone) {
    if (intense) out.append(";1");
    if (background != 0) out.append(";7");
    return;
  }
  if (intense && colours == ColourMode::kEight) out.append(";1");
  out.push_back(';');
  out.push_back(intense && colours == ColourMode::kSixteen ? '9' : '3');
  out.push_back(static_cast<char>('0' + foreground));
  out.append(";4");
  out.push_back(static_cast<char>('0' + background));
}

}  // namespace

void AppendAttributeSequence(std::uint8_t attribute, ColourMode colours, std::string& out) {
  out.append("\x1b[0");
  // The normal attribute keeps the terminal's own colours, light or dark as
  // its theme is.
  if ((attribute & ~kBlinkBit) != kNormalAttribute) AppendColours(attribute, colours, out);
  if ((attribute & kBlinkBit) != 0) out.append(";5");
  out.push_back('m');
}

void ShowLayerInBlanks(const CellGrid& drawn, const CellGrid& layer, CellGrid& shown) {
  const TextSize size = drawn.Size();
  for (int row = 1; row <= size.rows; ++row) {
    const std::span<const Cell> drawn_row = drawn.Row(row);
    const std::span<const std::uint8_t> written = drawn.WrittenRow(row);
    const std::span<const Cell> layer_row = layer.Row(row);
    for (int column = 1; column <= size.columns; ++column) {
      const auto index = static_cast<std::size_t>(column - 1);
      // A blank that the program wrote (inside a line of text) is its own.
      const bool free = written[index] == 0 && drawn_row[index] == Cell{};
      shown.WriteCell(row, column, free ? layer_row[index] : drawn_row[index]);
    }
  }
}

TerminalRenderer::TerminalRenderer(TextSize grid, TextSize terminal, bool utf8,
                                   TerminalCapabilities capabilities)
    : shown_(grid),
      terminal_(terminal),
      utf8_(utf8),
      capabilities_(std::move(capabilities)),
      colours_(ColourModeOf(capabilities_)) {
  const auto rows = static_cast<std::size_t>(grid.rows);
  // A frame hides the cursor at most twice and sets its shape and shows it
  // once, inside one synchronized-output block.
  const std::size_t cursor_bytes =
      2 * capabilities_.hide_cursor.size() + capabilities_.show_cursor.size() +
      std::max(capabilities_.underline_cursor.size(), capabilities_.block_cursor.size()) +
      capabilities_.begin_sync.size() + capabilities_.end_sync.size();
  out_.reserve(rows * static_cast<std::size_t>(grid.columns) * kMaxCellBytes + rows * 16 +
               kFrameOverheadBytes + cursor_bytes);
}

void TerminalRenderer::SetTerminalSize(TextSize terminal) {
  terminal_ = terminal;
  RequestFullRedraw();
}

void TerminalRenderer::RequestFullRedraw() { full_redraw_ = true; }

CellPosition TerminalRenderer::TerminalPlace(CellPosition cursor) const {
  return CellPosition{std::clamp(cursor.row, 1, std::max(1, terminal_.rows)),
                      std::clamp(std::min(cursor.column, shown_.Size().columns), 1,
                                 std::max(1, terminal_.columns))};
}

std::string_view TerminalRenderer::Render(const CellGrid& drawn, CellPosition cursor,
                                          CursorShape shape) {
  assert(drawn.Size().rows == shown_.Size().rows && drawn.Size().columns == shown_.Size().columns);
  out_.clear();
  Append(capabilities_.begin_sync);
  Append(kWrapOff);
  const std::size_t header = out_.size();
  const bool full = full_redraw_;
  if (full) {
    Append(capabilities_.hide_cursor);
    Append(kClearAll);
    pen_attribute_ = kUnknown;
    term_row_ = term_column_ = kUnknown;
    cursor_shown_ = 0;
    shape_sent_ = kUnknown;
    full_redraw_ = false;
  }
  const int rows = std::min(shown_.Size().rows, terminal_.rows);
  const int columns = std::min(shown_.Size().columns, terminal_.columns);
  for (int row = 1; row <= rows; ++row) {
    const std::span<const Cell> wanted = drawn.Row(row);
    const std::span<const Cell> shown = shown_.Row(row);
    for (int column = 1; column <= columns; ++column) {
      const Cell cell = wanted[static_cast<std::size_t>(column - 1)];
      if (!full && cell == shown[static_cast<std::size_t>(column - 1)]) continue;
      if (out_.size() == header && cursor_shown_ != 0) {
        Append(capabilities_
                   .hide_cursor);  // no cursor flicker on terminals without synchronized output
        cursor_shown_ = 0;
      }
      DrawCell(row, column, cell);
      shown_.WriteCell(row, column, cell);
    }
  }
  DrawCursor(cursor, shape);
  if (out_.size() == header) {
    out_.clear();
    return {};
  }
  Append(kWrapOn);
  Append(capabilities_.end_sync);
  return out_;
}

void TerminalRenderer::DrawCell(int row, int column, Cell cell) {
  if (term_row_ != row || term_column_ != column) MoveTo(row, column);
  if (pen_attribute_ != cell.attribute) {
    AppendAttributeSequence(cell.attribute, colours_, out_);
    pen_attribute_ = cell.attribute;
  }
  if (utf8_) {
    Utf8Bytes bytes{};
    Append(std::string_view(bytes.data(), Cp437Utf8(cell.code, bytes)));
  } else {
    out_.push_back(Cp437Ascii(cell.code));
  }
  // A glyph outside ASCII may take two cells on a terminal that shows East
  // Asian ambiguous widths wide; the next cell is then placed explicitly.
  if (IsAsciiGlyph(cell.code) && column < terminal_.columns) {
    term_column_ = column + 1;
  } else {
    term_row_ = term_column_ = kUnknown;
  }
}

void TerminalRenderer::DrawCursor(CellPosition cursor, CursorShape shape) {
  const bool inside = cursor.row >= 1 && cursor.row <= terminal_.rows && cursor.column >= 1 &&
                      std::min(cursor.column, shown_.Size().columns) <= terminal_.columns;
  const bool visible = shape != CursorShape::kHidden && inside;
  if (!visible) {
    if (cursor_shown_ != 0) {
      Append(capabilities_.hide_cursor);
      cursor_shown_ = 0;
    }
    return;
  }
  const CellPosition place = TerminalPlace(cursor);
  if (term_row_ != place.row || term_column_ != place.column) MoveTo(place.row, place.column);
  const int shape_code = static_cast<int>(shape);
  if (shape_sent_ != shape_code) {
    Append(shape == CursorShape::kUnderline ? capabilities_.underline_cursor
                                            : capabilities_.block_cursor);
    shape_sent_ = shape_code;
  }
  if (cursor_shown_ != 1) {
    Append(capabilities_.show_cursor);
    cursor_shown_ = 1;
  }
}

void TerminalRenderer::MoveTo(int row, int column) {
  Append("\x1b[");
  AppendNumber(row);
  out_.push_back(';');
  AppendNumber(column);
  out_.push_back('H');
  term_row_ = row;
  term_column_ = column;
}

void TerminalRenderer::Append(std::string_view text) { out_.append(text); }

void TerminalRenderer::AppendNumber(int value) {
  std::array<char, kMaxDecimalDigits> digits{};
  out_.append(digits.data(), AppendDecimal(digits.data(), value));
}

}  // namespace digipat
