// ErrorCode, its groups, and the code of every fixed text.
#pragma once

#include <cstdint>

namespace digipat {

// The key of every fixed text of the system: the high byte is a group, the low
// byte a number within it.
using ErrorCode = std::uint16_t;

constexpr ErrorCode MakeErrorCode(std::uint8_t group, std::uint8_t number) {
  return static_cast<ErrorCode>((group << 8) | number);
}
constexpr std::uint8_t ErrorGroup(ErrorCode code) { return static_cast<std::uint8_t>(code >> 8); }

constexpr std::uint8_t kRunErrorGroup = 0x00;
constexpr std::uint8_t kPromptTextGroup = 0x80;
constexpr std::uint8_t kFatalFailureGroup = 0x90;
constexpr std::uint8_t kStartupFailureGroup = 0x98;
// Ends of the run that come from outside the program; they have no text of
// their own in the message table.
constexpr std::uint8_t kOutsideEndGroup = 0xF0;

// Numbered run-time errors (group 0).
constexpr ErrorCode kSyntaxError = 2;
constexpr ErrorCode kOutOfData = 4;
constexpr ErrorCode kIllegalFunctionCall = 5;
constexpr ErrorCode kOverflow = 6;
constexpr ErrorCode kSubscriptOutOfRange = 9;
constexpr ErrorCode kDivisionByZero = 11;
constexpr ErrorCode kTypeMismatch = 13;
constexpr ErrorCode kDeviceIoError = 57;
constexpr ErrorCode kInputPastEndOfFile = 62;
constexpr ErrorCode kUnprintableError = 255;

// Texts of the prompts and reports (group 0x80).
constexpr ErrorCode kRedoFromStartText = MakeErrorCode(kPromptTextGroup, 1);
constexpr ErrorCode kSeedQuestionText = MakeErrorCode(kPromptTextGroup, 2);
constexpr ErrorCode kHitAnyKeyText = MakeErrorCode(kPromptTextGroup, 3);
constexpr ErrorCode kInText = MakeErrorCode(kPromptTextGroup, 4);
constexpr ErrorCode kOfText = MakeErrorCode(kPromptTextGroup, 5);
constexpr ErrorCode kLineText = MakeErrorCode(kPromptTextGroup, 6);
constexpr ErrorCode kModuleText = MakeErrorCode(kPromptTextGroup, 7);
constexpr ErrorCode kAtAddressText = MakeErrorCode(kPromptTextGroup, 8);
constexpr ErrorCode kBreakText = MakeErrorCode(kPromptTextGroup, 9);

// Fatal internal failures (group 0x90), reported like numbered errors.
constexpr ErrorCode kStringSpaceCorrupt = MakeErrorCode(kFatalFailureGroup, 1);
constexpr ErrorCode kErrorInExeFile = MakeErrorCode(kFatalFailureGroup, 2);
constexpr ErrorCode kOutOfStackSpace = MakeErrorCode(kFatalFailureGroup, 3);

// Start-up failures (group 0x98), reported without a location.
constexpr ErrorCode kRequiresDosVersion = MakeErrorCode(kStartupFailureGroup, 1);
constexpr ErrorCode kRunTimeInitializationError = MakeErrorCode(kStartupFailureGroup, 2);
constexpr ErrorCode kOutOfMemory = MakeErrorCode(kStartupFailureGroup, 3);
constexpr ErrorCode kMemoryArenaError = MakeErrorCode(kStartupFailureGroup, 4);
constexpr ErrorCode kFarHeapCorrupt = MakeErrorCode(kStartupFailureGroup, 5);

// The termination reason of a run stopped by the interrupt key.
constexpr ErrorCode kInterruption = kBreakText;

// Redirected standard output refused a write, or its reader has gone (a pipe
// closed at the other end); the terminal has gone away.
constexpr ErrorCode kOutputFailure = MakeErrorCode(kOutsideEndGroup, 1);
constexpr ErrorCode kOutputClosed = MakeErrorCode(kOutsideEndGroup, 2);
constexpr ErrorCode kHangUp = MakeErrorCode(kOutsideEndGroup, 3);
// The trace file of the presentations or the weights file refused a write;
// its own report says why.
constexpr ErrorCode kTraceFailure = MakeErrorCode(kOutsideEndGroup, 4);

}  // namespace digipat
