// The ConsoleHost interface, keys and the printer device.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace digipat {

class CellGrid;

constexpr std::uint8_t kNormalAttribute = 0x07;   // light grey on black
constexpr std::uint8_t kInverseAttribute = 0x70;  // black on light grey

enum class CursorShape : std::uint8_t { kHidden, kUnderline, kHalfBlock };

// The keys the line editor knows by name; character keys carry their code.
enum class NamedKey : std::uint8_t {
  kNone,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kInsert,
  kDelete,
  kPageUp,
  kPageDown,
  kCtrlLeft,
  kCtrlRight,
  kCtrlHome,
  kCtrlEnd,
  kCtrlPageUp,
  kCtrlPageDown,
  kShiftTab,
  kFunction,          // F1 to F12 alone (`code` holds the number)
  kModifiedFunction,  // F1 to F12 with Shift, Ctrl or Alt
  kAltCharacter,      // Alt with a letter or a digit-row key (`code` holds it)
  kCtrlBreak,
  kCtrlPrintScreen,  // the printer-echo key, passed on: the line editor ignores it
  kOther,            // any other key: ignored by the line editor
};

struct Key {
  enum class Kind : std::uint8_t {
    kCharacter,   // `code` is the character code 0..255
    kNamed,       // `named` says which key
    kWake,        // no key: a key event was posted while waiting
    kEndOfInput,  // redirected input has ended
  };
  Kind kind = Kind::kWake;
  std::uint8_t code = 0;
  NamedKey named = NamedKey::kNone;

  static constexpr Key Character(std::uint8_t c) {
    return Key{Kind::kCharacter, c, NamedKey::kNone};
  }
  static constexpr Key Named(NamedKey k, std::uint8_t c = 0) { return Key{Kind::kNamed, c, k}; }
  bool operator==(const Key&) const = default;
};

struct TextSize {
  int columns = 80;
  int rows = 25;
};

// The size of the program's screen, on every host.
inline constexpr TextSize kScreenSize{80, 25};

// In console/cell_grid.hpp, with its helpers.
struct TextRect;

struct CellPosition {
  int row = 1;     // counted from 1
  int column = 1;  // counted from 1
};

// What became of redirected standard output: once a write to it has failed,
// nothing more is written.
struct StdoutState {
  bool failed = false;
  bool reader_gone = false;  // a pipe closed at the other end
  std::string_view reason;   // the system's text for the error
};

// What the screen and the line editor need from the console. Rows and columns
// are counted from 1. Drawing calls never move the visible cursor.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;

  // The console's text size and cursor position at start.
  virtual TextSize StartSize() const = 0;
  virtual CellPosition StartCursor() const = 0;

  // Writes one cell, or a run of cells along one row.
  virtual void WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute) = 0;
  virtual void WriteRun(int row, int column, std::span<const std::uint8_t> codes,
                        std::uint8_t attribute) = 0;
  // Moves rows top+1..bottom up by one; row `bottom` becomes blank.
  virtual void ScrollUp(int top, int bottom, std::uint8_t attribute) = 0;
  // The cells of `rect` (clipped to the screen) become blank.
  virtual void BlankRect(const TextRect& rect, std::uint8_t attribute) = 0;
  virtual void PlaceCursor(int row, int column) = 0;
  virtual void SetCursorShape(CursorShape shape) = 0;
  virtual void Bell() = 0;

  // Keyboard. ReadKey blocks until a key arrives or a key event is posted
  // (then it returns Kind::kWake). With standard input redirected, keys are
  // its bytes and Kind::kEndOfInput marks its end.
  virtual bool KeyWaiting() = 0;
  virtual Key ReadKey() = 0;
  virtual void DiscardTypeAhead() = 0;

  // Whether a console exists at all, and whether the standard streams are it.
  virtual bool HasConsole() const = 0;
  virtual bool StdinIsConsole() const = 0;
  virtual bool StdoutIsConsole() const = 0;
  // Whether standard input is a terminal, in its own line mode, that has
  // already shown each typed line with its line end where standard output
  // goes; the accepted line is then not written to standard output again.
  virtual bool TypedLineShown() const { return false; }

  // Bytes to redirected standard output, and report text to standard error
  // when there is no console.
  virtual void WriteStdout(std::span<const std::uint8_t> bytes) = 0;
  virtual void WriteStderr(std::string_view text) = 0;
  // Whether the bytes written so far (and flushed) have reached standard output.
  virtual StdoutState Stdout() const { return {}; }

  // Everything drawn so far is shown now (the program is about to wait).
  virtual void Flush() {}

  // A layer of cells of the screen's size for a view of the program's own,
  // shown only where the program's cells are free (blanked, and not written
  // since: a blank inside the program's text is its own), on a console that
  // shows the screen; null when none is shown. ViewChanged tells that it
  // changed.
  virtual CellGrid* ViewLayer() { return nullptr; }
  virtual void ViewChanged() {}
};

// The printer device behind printer echo. Write returns false when it fails.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace digipat
