// LineEditor: the typed line, its editing keys and how the screen shows it.
#include "console/line_editor.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "console/control_codes.hpp"
#include "runtime/error_code.hpp"
#include "runtime/run_error.hpp"

namespace digipat {

namespace {

// Reads one line key by key and keeps its picture on the screen in step. ReadLine turns keys into
// actions; plain characters gather in pending_ and are entered together when no more keys wait,
// the buffer is full or another action comes. Edits change line_, length_ and edit_ first, then
// ShowChange or MoveEditTo moves the screen cursor, with shown_ counting the characters before it
// and row_ holding its row. Between actions shown_ equals edit_, and edit_ is at most length_.
constexpr bool IsWordCharacter(std::uint8_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z');
}

// Hides the visible cursor again however the wait for a key ends.
class CursorShownWhileWaiting {
 public:
  CursorShownWhileWaiting(Screen& screen, bool insert_mode) : screen_(screen) {
    screen_.SetCursorShape(insert_mode ? CursorShape::kHalfBlock : CursorShape::kUnderline);
  }
  ~CursorShownWhileWaiting() { screen_.SetCursorShape(CursorShape::kHidden); }
  // A copy would hide the cursor when destroyed, while the first object still waits.
  CursorShownWhileWaiting(const CursorShownWhileWaiting&) = delete;
  CursorShownWhileWaiting& operator=(const CursorShownWhileWaiting&) = delete;

 private:
  Screen& screen_;
};

}  // namespace

LineEditor::LineEditor(Screen& screen, ConsoleHost& host, KeyEvents& events, EventWaiter& waiter)
    : screen_(screen), host_(host), events_(events), waiter_(waiter) {}

std::string LineEditor::ReadLine() {
  StartLine();
  for (;;) {
    // Without this, typed characters would stay undrawn while NextKey blocks. As long as more keys
    // wait, drawing is put off, so a burst is shown in one go.
    if (pending_count_ > 0 && !host_.KeyWaiting()) EnterPendingKeys();
    const Key key = NextKey();
    const EditAction action = ActionOf(key);
    if (action == EditAction::kEnterCharacter) {
      if (pending_count_ == kPendingKeysCapacity) EnterPendingKeys();
      pending_[pending_count_++] = key.code;
      continue;
    }
    // Characters typed before this key must go in first, under the insert mode they were typed in,
    // since the next steps may change the mode, the position or the line.
    EnterPendingKeys();
    if (SwitchesInsertOff(action)) insert_mode_ = false;
    if (Perform(action)) {
      // A carriage return from redirected input may be the first half of a CR LF pair. The flag
      // outlives this call, so the next ReadLine drops that line feed instead of returning an
      // empty line.
      drop_line_feed_ = !host_.StdinIsConsole() && key.kind == Key::Kind::kCharacter &&
                        key.code == kCarriageReturn;
      break;
    }
  }
  return {line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(length_)};
}

void LineEditor::StartLine() {
  length_ = 0;
  edit_ = 0;
  shown_ = 0;
  insert_mode_ = false;
  pending_count_ = 0;
  if (InPendingWrap()) {
    // Typing starts at column 1 of the next row, which may scroll the window.
    Put(kBlank);
    StepBack();
  } else {
    row_ = screen_.CursorRow();
  }
}

LineEditor::EditAction LineEditor::ActionOf(const Key& key) const {
  if (key.kind == Key::Kind::kNamed) {
    switch (key.named) {
      case NamedKey::kLeft:
        return EditAction::kLeft;
      case NamedKey::kRight:
        return EditAction::kRight;
      case NamedKey::kHome:
        return EditAction::kHome;
      case NamedKey::kEnd:
        return EditAction::kEnd;
      case NamedKey::kInsert:
        return EditAction::kToggleInsert;
      case NamedKey::kDelete:
        return EditAction::kDelete;
      case NamedKey::kCtrlLeft:
        return EditAction::kWordLeft;
      case NamedKey::kCtrlRight:
        return EditAction::kWordRight;
      case NamedKey::kCtrlEnd:
        return EditAction::kEraseToEnd;
      case NamedKey::kCtrlBreak:
        return EditAction::kBreak;
      case NamedKey::kUp:
      case NamedKey::kDown:
      case NamedKey::kPageUp:
      case NamedKey::kPageDown:
      case NamedKey::kCtrlHome:
      case NamedKey::kCtrlPageUp:
      case NamedKey::kCtrlPageDown:
      case NamedKey::kShiftTab:
      case NamedKey::kModifiedFunction:
      case NamedKey::kAltCharacter:
        return EditAction::kBeep;
      case NamedKey::kFunction:
      case NamedKey::kCtrlPrintScreen:
      case NamedKey::kOther:
      case NamedKey::kNone:
        return EditAction::kIgnore;
    }
    return EditAction::kIgnore;
  }
  if (key.kind != Key::Kind::kCharacter) return EditAction::kIgnore;
  if (key.code >= kFirstPrintable) return EditAction::kEnterCharacter;
  // Redirected input ends its lines with a line feed.
  if (key.code == kLineFeed && !host_.StdinIsConsole()) return EditAction::kAccept;

  struct ControlAction {
    std::uint8_t code;
    EditAction action;
  };
  // Control codes that are not editing keys are typed into the line.
  static constexpr std::array<ControlAction, kControlCodeCount> kControlActions = {{
      {kCtrlAt, EditAction::kBeep},
      {kCtrlA, EditAction::kEnterCharacter},
      {kCtrlB, EditAction::kWordLeft},
      {kCtrlC, EditAction::kBreakAtEnd},
      {kCtrlD, EditAction::kEnterCharacter},
      {kCtrlE, EditAction::kEraseToEnd},
      {kCtrlF, EditAction::kWordRight},
      {kBell, EditAction::kBeep},
      {kBackspace, EditAction::kBackspace},
      {kTab, EditAction::kTab},
      {kLineFeed, EditAction::kInsertOffOnly},
      {kCursorHome, EditAction::kHome},
      {kFormFeed, EditAction::kBeep},
      {kCarriageReturn, EditAction::kAccept},
      {kCtrlN, EditAction::kEnd},
      {kCtrlO, EditAction::kEnterCharacter},
      {kCtrlP, EditAction::kEnterCharacter},
      {kCtrlQ, EditAction::kEnterCharacter},
      {kCtrlR, EditAction::kToggleInsert},
      {kCtrlS, EditAction::kEnterCharacter},
      {kCtrlT, EditAction::kToggleKeyLine},
      {kCtrlU, EditAction::kEraseLine},
      {kCtrlV, EditAction::kEnterCharacter},
      {kCtrlW, EditAction::kEnterCharacter},
      {kCtrlX, EditAction::kEnterCharacter},
      {kCtrlY, EditAction::kEnterCharacter},
      {kCtrlZ, EditAction::kEnterCharacter},
      {kEscape, EditAction::kEraseLine},
      {kCursorRight, EditAction::kRight},
      {kCursorLeft, EditAction::kLeft},
      {kCursorUp, EditAction::kBeep},
      {kCursorDown, EditAction::kBeep},
  }};
  // The lookup uses the code as the index, so a swapped row would give a key the wrong action. A
  // left-out row shifts the later ones and fails here too.
  static_assert(
      [] {
        for (std::size_t code = 0; code < kControlActions.size(); ++code) {
          if (kControlActions[code].code != code) return false;
        }
        return true;
      }(),
      "one entry per control code, in code order");
  return kControlActions[key.code].action;
}

// kToggleInsert must stay off this list: with the mode switched off first, the toggle in Perform
// could only turn it on. Backspace, delete and tab keep insert mode as it is.
bool LineEditor::SwitchesInsertOff(EditAction action) {
  switch (action) {
    case EditAction::kAccept:
    case EditAction::kEraseLine:
    case EditAction::kEraseToEnd:
    case EditAction::kLeft:
    case EditAction::kRight:
    case EditAction::kHome:
    case EditAction::kEnd:
    case EditAction::kWordLeft:
    case EditAction::kWordRight:
    case EditAction::kBreakAtEnd:
    case EditAction::kBreak:
    case EditAction::kInsertOffOnly:
      return true;
    default:
      return false;
  }
}

bool LineEditor::Perform(EditAction action) {
  switch (action) {
    case EditAction::kAccept:
      AcceptLine();
      return true;
    case EditAction::kBackspace:
      if (edit_ > 0) {
        DeleteAt(edit_ - 1);
      } else if (length_ > 0) {
        // Nothing stands to the left at the start of the line, so the first character goes instead
        // and edit_ stays 0.
        DeleteAt(0);
      }
      break;
    case EditAction::kDelete:
      if (edit_ < length_) DeleteAt(edit_);
      break;
    case EditAction::kEraseLine:
      Truncate(0, 0);
      break;
    case EditAction::kEraseToEnd:
      Truncate(edit_, edit_);
      break;
    case EditAction::kLeft:
      if (edit_ > 0) MoveEditTo(edit_ - 1);
      break;
    case EditAction::kRight:
      if (edit_ < length_) {
        MoveEditTo(edit_ + 1);
      } else {
        EnterBlanks(1);
      }
      break;
    case EditAction::kHome:
      MoveEditTo(0);
      break;
    case EditAction::kEnd:
      MoveEditTo(length_);
      break;
    case EditAction::kWordLeft:
      MoveWordLeft();
      break;
    case EditAction::kWordRight:
      MoveWordRight();
      break;
    case EditAction::kTab:
      // Stops count from the start of the line, not from the screen column: edit_ 10 gives 6
      // blanks up to 16, edit_ 8 a full 8.
      EnterBlanks(kTabStop - edit_ % kTabStop);
      break;
    case EditAction::kToggleInsert:
      insert_mode_ = !insert_mode_;
      break;
    case EditAction::kToggleKeyLine:
      screen_.SetKeyLine(!screen_.KeyLineOn());
      break;
    case EditAction::kBreakAtEnd:
      StopWithBreak();
      break;
    case EditAction::kBreak:
      BreakStop();  // does not return
      break;
    case EditAction::kBeep:
      screen_.Beep();
      break;
    case EditAction::kIgnore:
    case EditAction::kEnterCharacter:
    case EditAction::kInsertOffOnly:
      break;
  }
  return false;
}

Key LineEditor::NextKey() {
  for (;;) {
    const Key key = WaitForKey();
    if (key.kind == Key::Kind::kEndOfInput) RaiseRunError(kInputPastEndOfFile);
    // Cleared by whatever key comes first, so only a line feed right after the carriage return is
    // dropped; a later one ends a line.
    const bool drop = std::exchange(drop_line_feed_, false);
    if (drop && key.kind == Key::Kind::kCharacter && key.code == kLineFeed) continue;
    return key;
  }
}

Key LineEditor::WaitForKey() {
  const CursorShownWhileWaiting shown(screen_, insert_mode_);
  for (;;) {
    // A wake brings the loop back here, so a posted event is polled before the next key is read.
    if (events_.Attention()) events_.Poll(waiter_);
    host_.Flush();
    const Key key = host_.ReadKey();
    if (key.kind != Key::Kind::kWake) return key;
  }
}

void LineEditor::EnterPendingKeys() {
  if (pending_count_ == 0) return;
  // Keys typed ahead are entered as far as the line has room; the rest are
  // dropped with the bell.
  const std::size_t fitting = std::min(pending_count_, Room());
  if (fitting > 0) EnterCharacters(pending_.data(), fitting);
  if (fitting < pending_count_) screen_.Beep();
  pending_count_ = 0;
}

// A run that does not fit is refused whole, so a tab near the limit enters no blank at all.
// EnterPendingKeys trims its run beforehand.
void LineEditor::EnterCharacters(const std::uint8_t* codes, std::size_t count) {
  if (count > Room()) {
    screen_.Beep();
    return;
  }
  const std::size_t old_length = length_;
  const std::size_t first = edit_;
  const auto at = static_cast<std::ptrdiff_t>(edit_);
  if (insert_mode_) {
    // Copied from the back because the ranges overlap to the right. Inserting 2 codes at 1 in a
    // line of 4 moves places 1..3 to 3..5 and makes the length 6.
    std::copy_backward(line_.begin() + at, line_.begin() + static_cast<std::ptrdiff_t>(length_),
                       line_.begin() + static_cast<std::ptrdiff_t>(length_ + count));
    length_ += count;
  }
  std::copy(codes, codes + count, line_.begin() + at);
  edit_ += count;
  length_ = std::max(length_, edit_);
  ShowChange(first, old_length);
}

std::size_t LineEditor::Room() const {
  // Insert mode moves the rest of the line along; overwrite mode writes over it.
  const std::size_t kept = insert_mode_ ? length_ : edit_;
  // Relies on edit_ <= length_ <= kMaxLineLength; otherwise the unsigned difference would wrap to
  // a huge room.
  return kMaxLineLength - kept;
}

void LineEditor::EnterBlanks(std::size_t count) {
  std::array<std::uint8_t, kTabStop> blanks;
  blanks.fill(kBlank);
  EnterCharacters(blanks.data(), std::min(count, blanks.size()));
}

// Needs position < length_, which the callers check. Backspace at edit_ 2 in "abcd" passes 1: the
// line becomes "acd" and edit_ 1.
void LineEditor::DeleteAt(std::size_t position) {
  const std::size_t old_length = length_;
  std::copy(line_.begin() + static_cast<std::ptrdiff_t>(position + 1),
            line_.begin() + static_cast<std::ptrdiff_t>(length_),
            line_.begin() + static_cast<std::ptrdiff_t>(position));
  --length_;
  if (position < edit_) --edit_;
  ShowChange(position, old_length);
}

// `first` becomes the new length, so new_edit must not exceed it.
void LineEditor::Truncate(std::size_t first, std::size_t new_edit) {
  const std::size_t old_length = length_;
  length_ = first;
  edit_ = new_edit;
  ShowChange(first, old_length);
}

void LineEditor::MoveEditTo(std::size_t position) {
  edit_ = position;
  PlaceAt(edit_);
  SettlePendingWrap();
}

// Skips the gap to the left, then the word before it: in "ab, cd" edit_ 6 goes to 4, and 4 goes to
// 0. Anything but ASCII letters and digits counts as gap.
void LineEditor::MoveWordLeft() {
  std::size_t position = edit_;
  while (position > 0 && !IsWordCharacter(line_[position - 1])) --position;
  while (position > 0 && IsWordCharacter(line_[position - 1])) --position;
  MoveEditTo(position);
}

// Skips the rest of the word, then the gap, and so stops at the next word or at length_: in "ab,
// cd" 0 goes to 4, and 4 to 6.
void LineEditor::MoveWordRight() {
  std::size_t position = edit_;
  while (position < length_ && IsWordCharacter(line_[position])) ++position;
  while (position < length_ && !IsWordCharacter(line_[position])) ++position;
  MoveEditTo(position);
}

void LineEditor::AcceptLine() {
  // The line ending that follows starts from the row where Enter was pressed.
  const int row = row_;
  const int column = screen_.CursorColumn();
  edit_ = length_;
  PlaceAt(length_);
  // shown_ now says length_ although the cursor is back where Enter was pressed. That does no harm
  // because ReadLine returns next and StartLine sets shown_ to 0.
  screen_.SetCursor(row, column);
  row_ = row;
}

void LineEditor::StopWithBreak() {
  MoveEditTo(length_);
  BreakStop();
}

// Callers have updated line_, length_ and edit_ already, while shown_ still tells the old cursor
// place. first_changed is not beyond that place, so PlaceAt only steps back before the rest is
// drawn again.
void LineEditor::ShowChange(std::size_t first_changed, std::size_t old_length) {
  PlaceAt(first_changed);
  while (shown_ < length_) {
    Put(line_[shown_]);
    ++shown_;
  }
  if (old_length > length_) {
    // When "abcd" becomes "acd", the old d still stands on the screen: one blank covers it and one
    // step returns. shown_ leaves these blanks out and stays at length_.
    const std::size_t lost = old_length - length_;
    for (std::size_t i = 0; i < lost; ++i) Put(kBlank);
    for (std::size_t i = 0; i < lost; ++i) StepBack();
  }
  PlaceAt(edit_);
  SettlePendingWrap();
}

// Going right writes the characters again, so the cursor crosses row ends just as in typing. line_
// must therefore be up to date as far as `position`.
void LineEditor::PlaceAt(std::size_t position) {
  while (shown_ > position) {
    StepBack();
    --shown_;
  }
  while (shown_ < position) {
    Put(line_[shown_]);
    ++shown_;
  }
}

// Expects shown_ == edit_. At column 81 of 80, writing the character at edit_ again carries the
// cursor to the next row, and the step back sets it on column 1. The two cancel out, so shown_
// stays right.
void LineEditor::SettlePendingWrap() {
  if (!InPendingWrap()) return;
  Put(edit_ < length_ ? line_[edit_] : kBlank);
  StepBack();
}

void LineEditor::Put(std::uint8_t code) {
  screen_.PutChar(code);
  // After filling the last column the cursor stays on the row just written;
  // otherwise the screen's row is exact.
  if (!InPendingWrap()) row_ = screen_.CursorRow();
}

// Leaves shown_ to the caller. Column 81 of 80 steps to 80 on the same row, as row_ still names
// the row just filled; column 1 of row 6 steps to the last column of row 5. At row 1, column 1
// nothing moves.
void LineEditor::StepBack() {
  const int column = screen_.CursorColumn();
  if (column > 1) {
    screen_.SetCursor(row_, column - 1);
  } else if (row_ > 1) {
    --row_;
    screen_.SetCursor(row_, screen_.ScreenWidth());
  }
}

bool LineEditor::InPendingWrap() const { return screen_.CursorColumn() > screen_.ScreenWidth(); }

}  // namespace digipat
