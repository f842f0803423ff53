// The keyboard's control keys and the type-ahead queue, apart from how keys are read.
#include "terminal/keyboard_rules.hpp"

#include "console/control_codes.hpp"

namespace digipat {

ControlKey ControlKeyOf(std::uint8_t byte, bool printer_key) {
  switch (byte) {
    case kCtrlC:
      return ControlKey::kBreak;
    case kCtrlS:
      return ControlKey::kPause;
    case kCtrlZ:
      return ControlKey::kSuspend;
    case kCtrlP:
      return printer_key ? ControlKey::kPrinter : ControlKey::kNone;
    default:
      return ControlKey::kNone;
  }
}

bool PostBreakOrPause(ControlKey key, KeyEvents& events) {
  if (key == ControlKey::kBreak) return events.PostBreak();
  events.PostPauseKey();
  return false;
}

KeyFate RouteDecodedKey(const DecodedKey& decoded, KeyEvents& events) {
  if (decoded.key == Key::Named(NamedKey::kInsert) && events.PostPauseNeutralKey()) {
    return KeyFate::kConsumed;
  }
  // PostStepKey is tried last because it posts to the events; with steps off, or when it returns
  // false, a '.' falls through and counts as an ordinary key.
  if (decoded.key == kStepKey && events.StepsOn() && events.PostStepKey()) {
    return KeyFate::kStepped;
  }
  // Comes before the refused check, so a refused key that ends a pause is consumed without a bell.
  if (events.PostOrdinaryKey()) return KeyFate::kEndedPause;
  if (decoded.kind == DecodedKey::Kind::kRefused) return KeyFate::kRefused;
  return KeyFate::kForProgram;
}

TypeAheadQueue::Pushed TypeAheadQueue::Push(Key key) {
  if (!keys_.Push(key)) {
    // Read before dropping_ is set: with 4096 keys queued, the next push returns {false, true} and
    // the one after it {false, false}, until a push succeeds and ends the run.
    const bool bell = !dropping_;
    dropping_ = true;
    return {false, bell};
  }
  dropping_ = false;
  return {true, false};
}

}  // namespace digipat
