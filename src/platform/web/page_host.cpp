// PageHost: the ConsoleHost of the page, its keyboard, frames and waits.
#include "platform/web/page_host.hpp"

#include <emscripten.h>

#include <algorithm>

#include "platform/web/page_calls.hpp"
#include "platform/web/page_exports.hpp"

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
  SetRate(PageRate());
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

void PageHost::Bell() { WriteToPage(std::span(&kBellByte, 1)); }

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
    if (!PageHidden() && pace_.TakeTurn(now_ns, [this] { DrawFrame(); })) return;
    if (grid_.Unshown() && NowMs() - last_frame_ms_ >= kFrameIntervalMs) DrawFrame();
    Sleep(TurnWaitMs(now_ns));
  }
}

double PageHost::TurnWaitMs(std::int64_t now_ns) const {
  if (PageHidden()) return -1;  // until the page is shown again
  return static_cast<double>(pace_.NextTurnNs() - now_ns) / kNanosecondsPerMs;
}

void PageHost::RestartPace() { pace_.Restart(NowNs()); }

void PageHost::DrawFrame() {
  grid_.MarkShown();
  last_frame_ms_ = NowMs();
  const std::string_view frame = renderer_.Render(grid_.Cells(), grid_.Cursor(), grid_.Shape());
  if (frame.empty()) return;
  panel_.FrameDrawn();
  WriteToPage(std::span(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()));
}

void PageHost::WriteStderr(std::string_view text) { ReportToPage(text); }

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

// The presentations.

void PageHost::OnSeed(std::int16_t seed) { TellPageSeed(seed); }

void PageHost::OnPresentation(const PresentationRecord& record) {
  display_open_ = false;
  // A step ends with its display whole: the next line holds the run again.
  if (stepping_) events_.PostPauseKey();
  panel_.OnPresentation(record);
}

}  // namespace digipat
