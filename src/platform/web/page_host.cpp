// PageHost: the ConsoleHost of the page, its keyboard, frames and waits.
#include "platform/web/page_host.hpp"

#include <emscripten.h>

#include <algorithm>

#include "runtime/message_table.hpp"

// The page's side (page.js sets these functions on the module).
// clang-format off
EM_JS(void, digipat_page_write, (const std::uint8_t* bytes, std::size_t length), {
  Module['digipatWrite'](HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, digipat_page_report, (const char* text, std::size_t length), {
  Module['digipatReport'](new TextDecoder().decode(HEAPU8.subarray(text, text + length)));
});
EM_JS(void, digipat_page_run_started, (), { Module['digipatRunStarted'](); });
EM_JS(void, digipat_page_run_ended, (int status, const char* message, std::size_t length), {
  Module['digipatRunEnded'](status, UTF8ToString(message, length));
});
EM_JS(void, digipat_page_held, (bool held), { Module['digipatHeld'](held); });
EM_JS(void, digipat_page_seed, (int seed), { Module['digipatSeed'](seed); });
// Suspends the program (Asyncify) until the page calls back: after the
// timeout, or sooner when keys or a request arrive.
EM_JS(void, digipat_page_wait, (double timeout_ms), {
  return Asyncify.handleSleep(function(wakeUp) { Module['digipatSleep'](timeout_ms, wakeUp); });
});
// clang-format on

namespace digipat {

namespace {

constexpr double kFrameIntervalMs = 1000.0 / kFramesPerSecond;
// The check build of the page (DIGIPAT_PAGE_ASYNCIFY_CHECK, with Asyncify's
// assertions) lets the browser in at every change of the screen, so that
// every drawing call is on the stack at some wait: one that Asyncify wrongly
// left uninstrumented traps there.
#ifdef DIGIPAT_PAGE_ASYNCIFY_CHECK
constexpr bool kYieldAtEveryChange = true;
#else
constexpr bool kYieldAtEveryChange = false;
#endif
// The clock is read once in so many changes of the screen: a reading is a
// call out to the browser that costs more than the change itself, and the
// changes come far faster than a frame interval.
constexpr int kCallsPerClockReading = kYieldAtEveryChange ? 1 : 64;
// The longest sleep of a paused run between two looks at its key events.
constexpr double kPauseWaitMs = 100;
constexpr double kNanosecondsPerMs = 1e6;
constexpr std::uint8_t kBellByte = '\a';

// The rate the page asks for, kept between runs.
int page_rate = 0;
// While the page is hidden a paced run takes no turn: the time is not made up.
bool page_hidden = false;
// Where page.js puts the keys of one input event.
std::array<std::uint8_t, kPageKeyChunk> key_buffer{};

double NowMs() { return emscripten_get_now(); }
std::int64_t NowNs() { return static_cast<std::int64_t>(NowMs() * kNanosecondsPerMs); }

}  // namespace

PageHost* PageHost::current_ = nullptr;

PageHost::PageHost(KeyEvents& events, PagePanel& panel)
    : events_(events),
      panel_(panel),
      grid_(kScreenSize, *this),
      renderer_(kScreenSize, kScreenSize, true),
      last_yield_ms_(NowMs()),
      feed_(events, *this, true, KeyboardControls{}) {
  SetRate(page_rate);
  yield_interval_ms_ = kYieldAtEveryChange ? 0 : 1000.0 / kUnpacedFramesPerSecond;
  current_ = this;
}

PageHost::~PageHost() { current_ = nullptr; }

void PageHost::SetRate(int per_second) { pace_.SetRate(per_second); }

// Drawing.

void PageHost::WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  grid_.WriteCell(row, column, code, attribute);
}

void PageHost::WriteRun(int row, int column, std::span<const std::uint8_t> codes,
                        std::uint8_t attribute) {
  grid_.WriteRun(row, column, codes, attribute);
}

void PageHost::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  grid_.ScrollUp(top, bottom, attribute);
}

void PageHost::BlankRect(const TextRect& rect, std::uint8_t attribute) {
  grid_.BlankRect(rect, attribute);
}

void PageHost::PlaceCursor(int row, int column) { grid_.PlaceCursor(row, column); }

void PageHost::SetCursorShape(CursorShape shape) { grid_.SetCursorShape(shape); }

void PageHost::DisplayBegins() {
  if (ended_) return;
  BetweenDisplays();
  WaitForDisplayTurn();
  display_open_ = true;
}

void PageHost::Bell() { digipat_page_write(&kBellByte, 1); }

void PageHost::GridChanged() {
  if (!YieldDue()) return;
  if (display_open_ && !kYieldAtEveryChange) {
    yield_due_ = true;
  } else {
    Yield();
  }
}

bool PageHost::YieldDue() {
  if (++calls_unclocked_ < kCallsPerClockReading) return false;
  calls_unclocked_ = 0;
  return NowMs() - last_yield_ms_ >= yield_interval_ms_;
}

void PageHost::Yield() {
  yield_due_ = false;
  DrawFrame();
  Sleep(0);
}

void PageHost::BetweenDisplays() {
  if (yield_due_) Yield();
  // The keys typed meanwhile act here, as at a line of the program: a pause
  // holds the whole display, and a break ends the run with it on the screen.
  if (events_.Attention()) events_.Poll(*this);
}

void PageHost::WaitForDisplayTurn() {
  while (pace_.Paced()) {
    // The keys that woke the wait act first, on the whole display: a hold
    // shows it, and after the hold the turn comes at once.
    if (events_.Attention()) events_.Poll(*this);
    const std::int64_t now_ns = NowNs();
    if (!page_hidden && pace_.TakeTurn(now_ns, [this] { DrawFrame(); })) return;
    if (grid_.Unshown() && NowMs() - last_frame_ms_ >= kFrameIntervalMs) DrawFrame();
    Sleep(TurnWaitMs(now_ns));
  }
}

double PageHost::TurnWaitMs(std::int64_t now_ns) const {
  if (page_hidden) return -1;  // until the page is shown again
  return static_cast<double>(pace_.NextTurnNs() - now_ns) / kNanosecondsPerMs;
}

void PageHost::DrawFrame() {
  grid_.MarkShown();
  last_frame_ms_ = NowMs();
  const std::string_view frame = renderer_.Render(grid_.Cells(), grid_.Cursor(), grid_.Shape());
  if (frame.empty()) return;
  panel_.FrameDrawn();
  digipat_page_write(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
}

void PageHost::WriteStderr(std::string_view text) { digipat_page_report(text.data(), text.size()); }

// Waiting.

void PageHost::Sleep(double timeout_ms) {
  if (feed_.Incomplete()) {
    const double escape_left = std::max(0.0, escape_deadline_ms_ - NowMs());
    timeout_ms = timeout_ms < 0 ? escape_left : std::min(timeout_ms, escape_left);
  }
  const double asleep_ms = NowMs();
  SuspendForPage(timeout_ms);
  last_yield_ms_ = NowMs();
  if (timeout_ms >= 0 && last_yield_ms_ - asleep_ms - timeout_ms > kPageFrozenGapMs) {
    RestartPace();
  }
  ExpireEscape();
}

void PageHost::WaitForKeyEvent() {
  DrawFrame();
  Sleep(kPauseWaitMs);
}

bool PageHost::KeyWaiting() {
  if (YieldDue()) Yield();
  return !queue_.Empty();
}

Key PageHost::ReadKey() {
  for (;;) {
    Key key;
    if (queue_.Pop(key)) return key;
    if (events_.Attention()) return Key{};  // Kind::kWake
    DrawFrame();
    Sleep(-1);
    RestartPace();  // the time spent waiting for a key is not made up
  }
}

// The keyboard.

void PageHost::TakeKeys(std::span<const std::uint8_t> bytes) {
  feed_.FeedRead(bytes);
  if (feed_.Incomplete()) escape_deadline_ms_ = NowMs() + kLoneEscapeTimeoutMs;
}

TypeAheadQueue::Pushed PageHost::QueueKey(Key key) {
  // A key during a step ends the hold that the step would take up again.
  if (stepping_) {
    stepping_ = false;
    TellHeld(false);
  }
  return queue_.Push(key);
}

void PageHost::ExpireEscape() {
  if (!feed_.Incomplete() || NowMs() < escape_deadline_ms_) return;
  feed_.FlushIncomplete();
}

// Holds, steps and stops.

bool PageHost::Hold() {
  if (ended_) return false;
  if (events_.PostPauseNeutralKey()) return false;  // held, or about to be
  events_.PostPauseKey();
  return true;
}

bool PageHost::Resume() {
  if (ended_) return false;
  if (stepping_) {  // the hold ends with the step's display
    stepping_ = false;
    TellHeld(false);
    return true;
  }
  if (!events_.PostPauseNeutralKey()) return false;
  events_.PostOrdinaryKey();
  return true;
}

bool PageHost::Step() {
  if (ended_) return false;
  if (!held_ || stepping_ || !events_.Paused()) return false;
  stepping_ = true;
  events_.PostOrdinaryKey();
  return true;
}

bool PageHost::Stop() {
  if (ended_) return false;
  if (events_.Stopping() || break_after_hold_) return false;
  stepping_ = false;
  if (!events_.PostPauseNeutralKey()) {
    events_.PostBreak();
    return true;
  }
  // A break while held, or about to be, would only end the hold: the hold
  // ends first, and the break follows.
  break_after_hold_ = true;
  if (events_.Paused()) events_.PostOrdinaryKey();
  return true;
}

void PageHost::RestartPace() { pace_.Restart(NowNs()); }

void PageHost::OnHold(bool held) {
  if (break_after_hold_) {
    if (held) {
      events_.PostOrdinaryKey();  // a stop asked for before the hold began
      return;
    }
    break_after_hold_ = false;
    events_.PostBreak();
  }
  if (!held) RestartPace();
  if (stepping_) {
    if (!held) return;  // the step's own resume: held still, for the page
    stepping_ = false;  // held again after the step's display
  }
  TellHeld(held);
}

void PageHost::TellHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  digipat_page_held(held);
}

void PageHost::OnSeed(std::int16_t seed) { digipat_page_seed(seed); }

void PageHost::OnPresentation(const PresentationRecord& record) {
  display_open_ = false;
  // A step ends with its display whole: the next line holds the run again.
  if (stepping_) events_.PostPauseKey();
  panel_.OnPresentation(record);
}

// The page's side of a run.

void TellPageRunStarted() { digipat_page_run_started(); }

void TellPageRunEnded(int status, ErrorCode reason) {
  const std::string_view message = reason == 0 ? std::string_view() : MessageText(reason);
  digipat_page_run_ended(status, message.data(), message.size());
}
void SuspendForPage(double timeout_ms) { digipat_page_wait(timeout_ms); }

// What page.js calls: the keys of one input event, written first into the
// key buffer (at most kPageKeyChunk bytes a call), and the rate.
extern "C" {

EMSCRIPTEN_KEEPALIVE std::uint8_t* digipat_page_key_buffer() { return key_buffer.data(); }

EMSCRIPTEN_KEEPALIVE void digipat_page_keys(std::size_t length) {
  PageHost* const host = PageHost::Current();
  if (host == nullptr) return;  // between runs keys go nowhere
  host->TakeKeys(std::span(key_buffer).first(std::min(length, kPageKeyChunk)));
}

EMSCRIPTEN_KEEPALIVE void digipat_page_set_rate(int per_second) {
  page_rate = std::max(per_second, 0);
  if (PageHost* const host = PageHost::Current()) {
    host->SetRate(page_rate);
  }
}

// The page's requests to the run under way: 1 when it applied, 0 when not.
EMSCRIPTEN_KEEPALIVE int digipat_page_hold() {
  PageHost* const host = PageHost::Current();
  return host != nullptr && host->Hold() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int digipat_page_resume() {
  PageHost* const host = PageHost::Current();
  return host != nullptr && host->Resume() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int digipat_page_step() {
  PageHost* const host = PageHost::Current();
  return host != nullptr && host->Step() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int digipat_page_stop() {
  PageHost* const host = PageHost::Current();
  return host != nullptr && host->Stop() ? 1 : 0;
}

// The page is hidden (1) or shown again (0); shown, or woken from a freeze
// (-1), a paced run goes on from now at its rate.
EMSCRIPTEN_KEEPALIVE void digipat_page_set_hidden(int hidden) {
  if (hidden >= 0) page_hidden = hidden != 0;
  if (page_hidden) return;
  if (PageHost* const host = PageHost::Current()) host->RestartPace();
}

}  // extern "C"

}  // namespace digipat
