// The keyboard feed: control keys, the decoder and the pause rules, seen from its host.
#include "terminal/keyboard_feed.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/control_codes.hpp"

namespace digipat {
namespace {

// Gives a key as text, so that a failed comparison of logs can be read: 'a' becomes "char 97". A
// named key shows its code as well, because that is where Alt+key keeps its character; Alt+x ends
// in "/120".
std::string Describe(Key key) {
  if (key.kind == Key::Kind::kCharacter) return "char " + std::to_string(key.code);
  return "named " + std::to_string(static_cast<int>(key.named)) + "/" + std::to_string(key.code);
}

// The recording host and the expected logs both build their entries with these two helpers, so a
// change of wording here cannot set them apart.
std::string Queued(Key key) { return "queued " + Describe(key); }
std::string Dropped(Key key) { return "dropped " + Describe(key); }

// Writes down, in order, everything the feed asks of its host.
class RecordingHost final : public KeyboardFeedHost {
 public:
  void RingBell() override { log.emplace_back("bell"); }
  // A real queue decides whether the key fits, and the log keeps that answer. The bell flag is
  // only handed back: a "bell" entry appears when the feed itself calls RingBell.
  TypeAheadQueue::Pushed QueueKey(Key key) override {
    const TypeAheadQueue::Pushed pushed = queue.Push(key);
    log.push_back(pushed.queued ? Queued(key) : Dropped(key));
    return pushed;
  }
  void WakeProgram() override { log.emplace_back("wake"); }
  void OnTypedBreak() override { log.emplace_back("typed break"); }
  void OnSuspendKey() override { log.emplace_back("suspend"); }

  std::vector<std::string> log;
  // Open to the tests, which fill and drain it directly and so leave no entries in the log.
  TypeAheadQueue queue;
};

// Makes one FeedRead call for each string, since the split matters: ESC and x in one read are
// Alt+x, in two reads they are two keys. A view made from a plain literal ends at its first NUL,
// so a NUL byte needs an explicit length.
void FeedReads(KeyboardFeed& feed, const std::vector<std::string_view>& reads) {
  for (const std::string_view read : reads) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.data());
    feed.FeedRead(std::span(bytes, read.size()));
  }
}

// With these controls Ctrl+Z suspends and Ctrl+P is the printer key; with kPage, Ctrl+Z is dropped
// and Ctrl+P is an ordinary character.
constexpr KeyboardControls kTerminal{.suspend = true, .printer = true};
constexpr KeyboardControls kPage{};

const Key kEsc = Key::Character(kEscape);

struct FeedCase {
  const char* name;
  KeyboardControls controls;
  bool paused;  // a pause is under way when the bytes come
  std::vector<std::string_view> reads;
  // Compared as a whole, so an extra, missing or misplaced call fails the row.
  std::vector<std::string> log;
  bool incomplete = false;  // a sequence is still held at the end
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FeedCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const FeedCase& c, std::ostream* out) { *out << c.name; }

class KeyboardFeedCases : public testing::TestWithParam<FeedCase> {};

TEST_P(KeyboardFeedCases, AsksTheHostInOrder) {
  const FeedCase& c = GetParam();
  KeyEvents events;
  // Posted straight to the events before any byte is fed, so the pause itself leaves nothing in
  // the log.
  if (c.paused) events.PostPauseKey();
  RecordingHost host;
  KeyboardFeed feed(events, host, true, c.controls);
  FeedReads(feed, c.reads);
  EXPECT_EQ(host.log, c.log);
  EXPECT_EQ(feed.Incomplete(), c.incomplete);
}

// The number of wakes counts too. "ab" in one read wakes after each key, but ESC completed by a
// second read gives two keys and one wake. A control key after a held sequence gives one wake for
// the flushed key and another for itself, except suspend, which adds none. Row names become test
// names, so each must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardFeedCases,
    testing::Values(
        FeedCase{"EachKeyQueuedAndWoken",
                 kPage,
                 false,
                 {"ab"},
                 {Queued(Key::Character('a')), "wake", Queued(Key::Character('b')), "wake"}},
        // Alt+key comes only from a read of ESC and the key alone.
        FeedCase{"AltKeyFromOneRead",
                 kPage,
                 false,
                 {"\x1bx"},
                 {Queued(Key::Named(NamedKey::kAltCharacter, 'x')), "wake"}},
        FeedCase{"EscThenKeyFromTwoReads",
                 kPage,
                 false,
                 {"\x1b", "x"},
                 {Queued(kEsc), Queued(Key::Character('x')), "wake"}},
        FeedCase{"LoneEscHeld", kPage, false, {"\x1b"}, {}, true},
        // A control key flushes a held sequence, whose keys act first.
        FeedCase{"BreakAfterAHeldEsc",
                 kTerminal,
                 false,
                 {"\x1b\x03"},
                 {Queued(kEsc), "wake", "typed break", "wake"}},
        FeedCase{"PauseAfterAHeldCsi",
                 kPage,
                 false,
                 {"\x1b[\x13"},
                 {Queued(Key::Named(NamedKey::kOther)), "wake", "wake"}},
        FeedCase{"BreakThatEndsAPauseIsNoTypedBreak", kTerminal, true, {"\x03"}, {"wake"}},
        FeedCase{"RefusedCharacterRings", kPage, false, {"\xe2\x82\xac"}, {"bell"}},
        FeedCase{"KeyThatEndsAPauseIsConsumed", kPage, true, {"a"}, {"wake"}},
        FeedCase{"RefusedKeyThatEndsAPauseIsConsumed", kPage, true, {"\xe2\x82\xac"}, {"wake"}},
        FeedCase{"InsertKeepsThePause", kPage, true, {"\x1b[2~"}, {}},
        FeedCase{"SuspendAfterAHeldEsc",
                 kTerminal,
                 false,
                 {"\x1b\x1a"},
                 {Queued(kEsc), "wake", "suspend"}},
        // Without job control Ctrl+Z is dropped and the sequence waits on.
        FeedCase{"SuspendWithoutJobControl", kPage, false, {"\x1b[\x1a"}, {}, true},
        FeedCase{"PrinterKeyGoesOnAsCtrlPrtSc",
                 kTerminal,
                 false,
                 {"\x10"},
                 {Queued(Key::Named(NamedKey::kCtrlPrintScreen)), "wake"}},
        FeedCase{"PrinterKeyThatEndsAPauseIsConsumed", kTerminal, true, {"\x10"}, {"wake"}},
        FeedCase{"CtrlPWithoutAPrinterIsAKey",
                 kPage,
                 false,
                 {"\x10"},
                 {Queued(Key::Character(kCtrlP)), "wake"}}),
    [](const testing::TestParamInfo<FeedCase>& row) { return std::string(row.param.name); });

TEST(KeyboardFeed, ControlKeysPostTheirEvents) {
  KeyEvents events;
  RecordingHost host;
  KeyboardFeed feed(events, host, true, kTerminal);
  FeedReads(feed, {"\x13"});
  EXPECT_TRUE(events.PostPauseNeutralKey());  // about to pause
  EXPECT_FALSE(events.Stopping());

  // Needs events of its own: the first ones are about to pause, and a break key during a pause
  // only resumes the run.
  KeyEvents breaking;
  KeyboardFeed break_feed(breaking, host, true, kTerminal);
  FeedReads(break_feed, {"\x03"});
  EXPECT_TRUE(breaking.Stopping());
}

TEST(KeyboardFeed, FlushDecodesTheHeldSequence) {
  KeyEvents events;
  RecordingHost host;
  KeyboardFeed feed(events, host, true, kPage);
  FeedReads(feed, {"\x1b"});
  // Stops the test here if nothing is held, as the flush below would then prove nothing.
  ASSERT_TRUE(feed.Incomplete());
  feed.FlushIncomplete();
  EXPECT_FALSE(feed.Incomplete());
  EXPECT_EQ(host.log, (std::vector<std::string>{Queued(kEsc), "wake"}));
  host.log.clear();
  feed.FlushIncomplete();  // nothing held: nothing happens
  EXPECT_TRUE(host.log.empty());
}

// The printer key is offered to the queue like any key: a full queue rings.
TEST(KeyboardFeed, FullQueueRingsOnceAndWakesForNoDroppedKey) {
  KeyEvents events;
  RecordingHost host;
  // Exactly fills the queue without a refused push, so the run of drops has yet to begin when the
  // feed starts.
  for (std::size_t n = 0; n < TypeAheadQueue::kCapacity; ++n) host.queue.Push(Key::Character('.'));
  KeyboardFeed feed(events, host, true, kTerminal);
  FeedReads(feed, {"xy\x10"});
  // Dropping x starts the run and rings; y and the printer key continue it silently. The one wake
  // comes after the printer key, although its key is dropped too.
  EXPECT_EQ(host.log, (std::vector<std::string>{
                          Dropped(Key::Character('x')), "bell", Dropped(Key::Character('y')),
                          Dropped(Key::Named(NamedKey::kCtrlPrintScreen)), "wake"}));
  host.log.clear();
  Key key;
  // Frees a single slot, so z is queued and wakes the program with no bell.
  ASSERT_TRUE(host.queue.Pop(key));
  FeedReads(feed, {"z"});
  EXPECT_EQ(host.log, (std::vector<std::string>{Queued(Key::Character('z')), "wake"}));
}

}  // namespace
}  // namespace digipat
