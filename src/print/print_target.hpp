// CharacterSink and PrintTarget: where print statements write their characters.
#pragma once

#include <cstdint>
#include <string_view>

namespace digipat {

// Something that takes printed characters one at a time (the output path of
// print statements).
class CharacterSink {
 public:
  virtual ~CharacterSink() = default;
  virtual void PutChar(std::uint8_t code) = 0;
  // The codes of `text` in order, exactly as PutChar takes them one by one.
  virtual void PutString(std::string_view text) {
    for (char c : text) PutChar(static_cast<std::uint8_t>(c));
  }
};

// The output that print statements write to: characters, new lines, and the
// column and width that the fit test and the print zones read.
class PrintTarget : public CharacterSink {
 public:
  void PutString(std::string_view text) override = 0;
  virtual void NewLine() = 0;
  virtual int CursorColumn() const = 0;  // 1 to ScreenWidth + 1
  virtual int ScreenWidth() const = 0;
};

}  // namespace digipat
