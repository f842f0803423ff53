// The fixed texts under their codes; "Unprintable error" for the rest.
#include "runtime/message_table.hpp"

#include <array>
#include <utility>

namespace digipat {
namespace {

// Maps error codes and message fragments to fixed texts by a linear search of one constant array.
// Both public functions go through Find, so HasMessage is false exactly where MessageText falls
// back to its default text. The views refer to string literals, so they stay valid for the whole
// run.
constexpr auto kMessages = std::to_array<std::pair<ErrorCode, std::string_view>>({
    {kSyntaxError, "Syntax error"},
    {kOutOfData, "Out of DATA"},
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kSubscriptOutOfRange, "Subscript out of range"},
    {kDivisionByZero, "Division by zero"},
    {kTypeMismatch, "Type mismatch"},
    {kDeviceIoError, "Device I/O error"},
    {kInputPastEndOfFile, "Input past end of file"},
    {kUnprintableError, "Unprintable error"},
    {kRedoFromStartText, "Redo from start"},
    {kSeedQuestionText, "Random-number seed (-32768 to 32767)"},
    {kHitAnyKeyText, "Hit any key to return to system"},
    {kInText, " in "},
    {kOfText, " of "},
    {kLineText, "line "},
    {kModuleText, "module "},
    {kAtAddressText, " at address "},
    {kBreakText, "*Break*"},
    {kStringSpaceCorrupt, "String space corrupt"},
    {kErrorInExeFile, "Error in EXE file"},
    {kOutOfStackSpace, "Out of stack space"},
    {kRequiresDosVersion, "Requires DOS 2.10 or later"},
    {kRunTimeInitializationError, "Error during run-time initialization"},
    {kOutOfMemory, "Out of memory"},
    {kMemoryArenaError, "DOS memory-arena error"},
    {kFarHeapCorrupt, "Far heap corrupt"},
});

// The first entry with the code wins; a second one for the same code would never be reached.
const std::string_view* Find(ErrorCode code) {
  for (const auto& [key, text] : kMessages) {
    if (key == code) return &text;
  }
  return nullptr;
}

}  // namespace

bool HasMessage(ErrorCode code) { return Find(code) != nullptr; }

std::string_view MessageText(ErrorCode code) {
  const std::string_view* text = Find(code);
  // kUnprintableError has an entry with this same text, so only HasMessage tells that code from
  // one without an entry.
  return text ? *text : std::string_view("Unprintable error");
}

}  // namespace digipat
