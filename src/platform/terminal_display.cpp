// TerminalDisplay: the grid the program draws and the paced frames that show it on the terminal.
#include "platform/terminal_display.hpp"

#include <sys/ioctl.h>

#include <algorithm>

#include "platform/full_writes.hpp"
#include "platform/signal_policy.hpp"
#include "platform/terminal_guard.hpp"
#include "terminal/turn_schedule.hpp"

namespace digipat {

namespace {

constexpr long kFrameIntervalNs = kNanosecondsPerSecond / kFramesPerSecond;
// Frames are drawn just before a clear, when the screen shows a whole
// display; a program that never clears still gets a frame this often.
constexpr long kStaleFrameNs = kNanosecondsPerSecond / 20;
constexpr std::uint8_t kBellByte = '\a';
// The frame interval needs a fine clock: the coarse clock's steps of a few
// milliseconds would round 60 frames a second down to 50. Staleness, tested
// at every change, is far longer than those steps and reads the cheaper one.
constexpr clockid_t kFrameClock = CLOCK_MONOTONIC;
constexpr clockid_t kStaleClock = CLOCK_MONOTONIC_COARSE;

TextSize TerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    return TextSize{size.ws_col, size.ws_row};
  }
  return kScreenSize;
}

long ElapsedNs(clockid_t clock, const timespec& since) {
  timespec now{};
  clock_gettime(clock, &now);
  return (now.tv_sec - since.tv_sec) * kNanosecondsPerSecond + (now.tv_nsec - since.tv_nsec);
}

}  // namespace

TerminalDisplay::TerminalDisplay(int screen_fd, bool utf8, const TerminalCapabilities& capabilities)
    : screen_fd_(screen_fd), grid_(kScreenSize, *this) {
  if (screen_fd_ < 0) return;
  smallest_terminal_size_ = TerminalSize(screen_fd_);
  renderer_.emplace(grid_.Size(), smallest_terminal_size_, utf8, capabilities);
}

// Rung by the keyboard reader too, which must go on reading Ctrl+Z and
// Ctrl+C while the terminal takes no output: a bell without room is dropped.
void TerminalDisplay::Bell() const {
  if (Present()) WriteByteIfRoom(screen_fd_, kBellByte);
}

bool TerminalDisplay::FrameDue() const {
  return ElapsedNs(kFrameClock, last_frame_) >= kFrameIntervalNs;
}

bool TerminalDisplay::FrameStale() const {
  return ElapsedNs(kStaleClock, last_frame_coarse_) >= kStaleFrameNs;
}

void TerminalDisplay::DrawIfDue() {
  if (renderer_ && grid_.Unshown() && FrameDue()) DrawFrame();
}

std::int64_t TerminalDisplay::FrameDueInNs() const {
  if (!renderer_ || !grid_.Unshown() || !Present()) return -1;
  return std::max<std::int64_t>(0, kFrameIntervalNs - ElapsedNs(kFrameClock, last_frame_));
}

void TerminalDisplay::Changed() {
  grid_.MarkUnshown();
  if (renderer_ && FrameStale()) DrawFrame();
}

CellGrid* TerminalDisplay::ViewLayer() {
  if (!renderer_) return nullptr;
  if (!view_) {
    view_.emplace(grid_.Size());
    composed_.emplace(grid_.Size());
  }
  return &*view_;
}

const CellGrid& TerminalDisplay::Shown() {
  if (!view_) return grid_.Cells();
  ShowLayerInBlanks(grid_.Cells(), *view_, *composed_);
  return *composed_;
}

int TerminalDisplay::LowestTextRow(const CellGrid& grid) {
  for (int row = grid.Size().rows; row >= 1; --row) {
    const std::span<const Cell> cells = grid.Row(row);
    if (std::any_of(cells.begin(), cells.end(), [](Cell cell) { return cell != Cell{}; })) {
      return row;
    }
  }
  return 0;
}

void TerminalDisplay::DrawFrame() {
  grid_.MarkShown();
  clock_gettime(kFrameClock, &last_frame_);
  clock_gettime(kStaleClock, &last_frame_coarse_);
  if (!renderer_ || !Present()) return;
  FollowForeground();
  if (!TerminalSetUp()) return;  // a background job draws nothing
  if (TakeRedrawRequest()) Resized(TerminalSize(screen_fd_));
  const CellGrid& shown = Shown();
  const std::string_view frame = renderer_->Render(shown, grid_.Cursor(), grid_.Shape());
  if (frame.empty()) return;
  const int text_row = LowestTextRow(shown);
  const int shown_row = text_row == 0 ? 0 : renderer_->TerminalPlace({text_row, 1}).row;
  // Until the frame is written the terminal may show either frame's text.
  SetRestoreRow(std::max(shown_row, shown_text_row_));
  WriteToTerminal(AsBytes(frame));
  SetRestoreRow(shown_row);
  shown_text_row_ = shown_row;
}

void TerminalDisplay::Resized(TextSize terminal) {
  renderer_->SetTerminalSize(terminal);
  smallest_terminal_size_ = TextSize{std::min(smallest_terminal_size_.columns, terminal.columns),
                                     std::min(smallest_terminal_size_.rows, terminal.rows)};
}

void TerminalDisplay::WriteToTerminal(std::span<const std::uint8_t> bytes) {
  if (!Present() || !TerminalSetUp()) return;
  if (WriteFully(screen_fd_, bytes) == WriteEnd::kFailed) {
    gone_.store(true);  // the keyboard reader sees the hang-up
  }
}

// After the ending, below everything shown: the screen did not fit.
std::string TerminalDisplay::SmallTerminalReport() const {
  if (!renderer_ || !Present()) return {};
  const TextSize grid = grid_.Size();
  const int columns = std::min(smallest_terminal_size_.columns, grid.columns);
  const int rows = std::min(smallest_terminal_size_.rows, grid.rows);
  if (columns == grid.columns && rows == grid.rows) return {};
  return "digipat: the screen needs " + std::to_string(grid.columns) + " x " +
         std::to_string(grid.rows) + "; only " + std::to_string(columns) + " x " +
         std::to_string(rows) + " of it was shown\n";
}

}  // namespace digipat
