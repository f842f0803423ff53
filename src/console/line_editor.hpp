// LineEditor: the typed line with its editing keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console_host.hpp"
#include "console/screen.hpp"
#include "runtime/key_events.hpp"

namespace digipat {

constexpr std::size_t kMaxLineLength = 255;
constexpr std::size_t kPendingKeysCapacity = 16;

// Reads one typed line with its editing keys, showing and editing it on the
// screen from where the cursor stands. With standard input redirected the keys
// are its bytes; a line feed, a carriage return, or the pair CR LF each end one
// line.
class LineEditor {
 public:
  LineEditor(Screen& screen, ConsoleHost& host, KeyEvents& events, EventWaiter& waiter);

  // Returns the accepted line (Enter); the cursor stands where it stood when
  // Enter was pressed, hidden. Raises "Input past end of file" when redirected
  // input ends and stops the run with BreakStop on Ctrl+C or Ctrl+Break (or a
  // pending break found while waiting for a key).
  std::string ReadLine();

 private:
  enum class EditAction : std::uint8_t {
    kIgnore,
    kEnterCharacter,
    kAccept,
    kBackspace,
    kDelete,
    kEraseLine,
    kEraseToEnd,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kWordLeft,
    kWordRight,
    kTab,
    kToggleInsert,
    kToggleKeyLine,
    kBreakAtEnd,
    kBreak,
    kInsertOffOnly,
    kBeep,
  };

  EditAction ActionOf(const Key& key) const;
  static bool SwitchesInsertOff(EditAction action);
  // How many characters can still be entered at the edit position.
  std::size_t Room() const;
  // Runs one action; returns true when it accepted the line.
  bool Perform(EditAction action);
  void StartLine();
  Key NextKey();
  Key WaitForKey();

  // Editing operations, each followed by the display of what changed.
  void EnterPendingKeys();
  void EnterCharacters(const std::uint8_t* codes, std::size_t count);
  void EnterBlanks(std::size_t count);
  void DeleteAt(std::size_t position);
  void Truncate(std::size_t first, std::size_t new_edit);
  void MoveEditTo(std::size_t position);
  void MoveWordLeft();
  void MoveWordRight();
  void AcceptLine();
  void StopWithBreak();

  // Screen side: the cursor stands at the screen place of edit position
  // `shown_`.
  void ShowChange(std::size_t first_changed, std::size_t old_length);
  void PlaceAt(std::size_t position);
  void SettlePendingWrap();
  void Put(std::uint8_t code);
  void StepBack();
  bool InPendingWrap() const;

  Screen& screen_;
  ConsoleHost& host_;
  KeyEvents& events_;
  EventWaiter& waiter_;

  std::array<std::uint8_t, kMaxLineLength> line_{};
  std::size_t length_ = 0;  // L
  std::size_t edit_ = 0;    // C
  bool insert_mode_ = false;
  std::array<std::uint8_t, kPendingKeysCapacity> pending_{};
  std::size_t pending_count_ = 0;

  std::size_t shown_ = 0;
  int row_ = 1;                  // the cursor's own row, also in the PendingWrap state
  bool drop_line_feed_ = false;  // the last redirected line ended with a lone CR
};

}  // namespace digipat
