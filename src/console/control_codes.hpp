// The control codes by name, the blank and the tab stop.
#pragma once

#include <cstddef>
#include <cstdint>

namespace digipat {

// The character codes below the first printable one, named by the Ctrl key
// that types them and, where the screen acts on them, by what it does.
constexpr std::uint8_t kCtrlAt = 0;  // Ctrl+2
constexpr std::uint8_t kCtrlA = 1;
constexpr std::uint8_t kCtrlB = 2;
constexpr std::uint8_t kCtrlC = 3;
constexpr std::uint8_t kCtrlD = 4;
constexpr std::uint8_t kCtrlE = 5;
constexpr std::uint8_t kCtrlF = 6;
constexpr std::uint8_t kBell = 7;  // Ctrl+G
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;    // Ctrl+J
constexpr std::uint8_t kCursorHome = 11;  // Ctrl+K
constexpr std::uint8_t kFormFeed = 12;    // Ctrl+L
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kCtrlN = 14;
constexpr std::uint8_t kCtrlO = 15;
constexpr std::uint8_t kCtrlP = 16;
constexpr std::uint8_t kCtrlQ = 17;
constexpr std::uint8_t kCtrlR = 18;
constexpr std::uint8_t kCtrlS = 19;
constexpr std::uint8_t kCtrlT = 20;
constexpr std::uint8_t kCtrlU = 21;
constexpr std::uint8_t kCtrlV = 22;
constexpr std::uint8_t kCtrlW = 23;
constexpr std::uint8_t kCtrlX = 24;
constexpr std::uint8_t kCtrlY = 25;
constexpr std::uint8_t kCtrlZ = 26;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kCursorRight = 28;  // Ctrl+backslash
constexpr std::uint8_t kCursorLeft = 29;   // Ctrl+]
constexpr std::uint8_t kCursorUp = 30;     // Ctrl+^
constexpr std::uint8_t kCursorDown = 31;   // Ctrl+_

constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::size_t kControlCodeCount = kFirstPrintable;
constexpr std::uint8_t kBlank = ' ';
// DEL, the one control code above the printable ASCII ones; most terminals
// send it for the Backspace key.
constexpr std::uint8_t kDeleteCode = 127;

// A tab moves to the column after the next multiple of this.
constexpr int kTabStop = 8;

}  // namespace digipat
