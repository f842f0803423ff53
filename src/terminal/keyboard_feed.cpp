// KeyboardFeed: the bytes a keyboard sends, through its control keys and the key decoder.
#include "terminal/keyboard_feed.hpp"

namespace digipat {

// Sorts keyboard bytes into control keys, which act at once, and bytes for the key decoder, whose
// results Dispatch() routes to the key events, the bell or the program's queue. Each control key
// that acts first flushes the decoder, so keys typed earlier keep their place. The end of a read
// is reported last, because it may settle an Alt+key.
void KeyboardFeed::FeedRead(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) FeedByte(byte);
  decoder_.EndOfRead();
  Dispatch();
}

void KeyboardFeed::FlushIncomplete() {
  decoder_.FlushIncomplete();
  Dispatch();
}

void KeyboardFeed::FeedByte(std::uint8_t byte) {
  switch (const ControlKey control = ControlKeyOf(byte, controls_.printer)) {
    case ControlKey::kBreak:
    case ControlKey::kPause:
      PostBreakOrPauseKey(control);
      break;
    case ControlKey::kPrinter:
      PostPrinterKey();
      break;
    case ControlKey::kSuspend:
      // Without job control the key does nothing, and a sequence held waits on.
      if (!controls_.suspend) break;
      FlushIncomplete();
      host_.OnSuspendKey();
      break;
    case ControlKey::kNone:
      decoder_.Feed(byte);
      // Drained after every byte, since one byte can yield up to three keys and the decoder's
      // queue is small.
      Dispatch();
      break;
  }
}

void KeyboardFeed::PostBreakOrPauseKey(ControlKey key) {
  FlushIncomplete();
  if (PostBreakOrPause(key, events_)) host_.OnTypedBreak();
  host_.WakeProgram();
}

void KeyboardFeed::PostPrinterKey() {
  FlushIncomplete();
  // When the events do not take the key, the program receives it as an ordinary one.
  if (!events_.PostPrinterKey()) QueueForProgram(Key::Named(NamedKey::kCtrlPrintScreen));
  host_.WakeProgram();
}

void KeyboardFeed::Dispatch() {
  DecodedKey decoded;
  bool woke = false;
  while (decoder_.Next(decoded)) {
    switch (RouteDecodedKey(decoded, events_)) {
      case KeyFate::kConsumed:
        break;
      case KeyFate::kStepped:
      case KeyFate::kEndedPause:
        woke = true;
        break;
      case KeyFate::kRefused:
        host_.RingBell();
        break;
      case KeyFate::kForProgram:
        // The call stands first so that it runs even when woke is already true; reversed, later
        // keys would be lost.
        woke = QueueForProgram(decoded.key) || woke;
        break;
    }
  }
  if (woke) host_.WakeProgram();
}

bool KeyboardFeed::QueueForProgram(Key key) {
  const TypeAheadQueue::Pushed pushed = host_.QueueKey(key);
  if (pushed.bell) host_.RingBell();
  return pushed.queued;
}

}  // namespace digipat
