// KeyboardReader: the keyboard's thread, its control keys and the key queue.
#include "platform/keyboard_reader.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

#include "platform/failure_text.hpp"
#include "platform/signal_policy.hpp"
#include "platform/terminal_display.hpp"
#include "platform/terminal_guard.hpp"
#include "platform/wake_pipe.hpp"

namespace digipat {

namespace {

constexpr std::size_t kReadChunk = 256;
// How often the reader looks again whether the run has come to the
// terminal's foreground, for a job brought there with no SIGCONT.
constexpr int kForegroundCheckMs = 200;

// The reader needs little stack: a read buffer, the decoder's calls and a
// write of the bell. The thread's default of several megabytes would be most
// of the program's address space. The sanitizers' run-times need far more
// than the reader itself, and get the default.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DIGIPAT_SANITIZER_STACKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DIGIPAT_SANITIZER_STACKS 1
#endif
#endif
#ifdef DIGIPAT_SANITIZER_STACKS
constexpr std::size_t kReaderStackSize = 0;  // the default
#else
constexpr std::size_t kReaderStackSize = std::size_t{64} * 1024;
#endif

}  // namespace

KeyboardReader::KeyboardReader(KeyEvents& events, TerminalDisplay& display, int keyboard_fd,
                               bool queue_keys, bool utf8)
    : events_(events),
      display_(display),
      keyboard_fd_(keyboard_fd),
      queue_keys_(queue_keys),
      feed_(events, *this, utf8, KeyboardControls{.suspend = true}) {}

KeyboardReader::~KeyboardReader() {
  Stop();
  CloseIfOpen(stop_read_fd_);
  CloseIfOpen(stop_write_fd_);
}

std::string KeyboardReader::Start(int wake_fd) {
  wake_fd_ = wake_fd;
  if (!MakePipe(stop_read_fd_, stop_write_fd_)) {
    return DescribeFailure("cannot create a pipe", errno);
  }
  EnterRawMode();
  // The reader takes no signals: they run on the program's thread.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const int error = StartThread();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return error == 0 ? std::string() : DescribeFailure("cannot start the keyboard reader", error);
}

int KeyboardReader::StartThread() {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0) return error;
  int error = 0;
  if (kReaderStackSize > 0) {
    // The least a thread may have is known only at run time on some systems.
    const auto least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    error = pthread_attr_setstacksize(&attributes, std::max(kReaderStackSize, least));
  }
  if (error == 0) error = pthread_create(&thread_, &attributes, &KeyboardReader::RunReader, this);
  pthread_attr_destroy(&attributes);
  running_ = error == 0;
  return error;
}

void* KeyboardReader::RunReader(void* reader) {
  static_cast<KeyboardReader*>(reader)->ReaderLoop();
  return nullptr;
}

void KeyboardReader::Stop() {
  if (!running_) return;
  running_ = false;
  PostByte(stop_write_fd_);
  pthread_join(thread_, nullptr);
}

// The program's side.

bool KeyboardReader::KeyWaiting() {
  std::lock_guard lock(queue_mutex_);
  return !queue_.Empty() || ended_.load();
}

bool KeyboardReader::PopKey(Key& key) {
  std::lock_guard lock(queue_mutex_);
  return queue_.Pop(key);
}

void KeyboardReader::DiscardTypeAhead() {
  // The keys typed to another job in the foreground are not the program's.
  if (keyboard_fd_ >= 0 && TerminalSetUp()) tcflush(keyboard_fd_, TCIFLUSH);
  std::lock_guard lock(queue_mutex_);
  queue_.Clear();
}

// The reader thread.

void KeyboardReader::ReaderLoop() {
  std::array<std::uint8_t, kReadChunk> bytes{};
  while (WaitAndRead(bytes)) {
  }
}

bool KeyboardReader::WaitAndRead(std::span<std::uint8_t> bytes) {
  // Keys are read only while the terminal is set up: from the background a
  // read would stop the job, or fail as if the terminal had gone.
  const bool listening = TerminalSetUp();
  std::array<pollfd, 2> fds = {
      {{listening ? keyboard_fd_ : -1, POLLIN, 0}, {stop_read_fd_, POLLIN, 0}}};
  const bool incomplete = listening && feed_.Incomplete();
  const int ready =
      poll(fds.data(), fds.size(), incomplete ? kLoneEscapeTimeoutMs : kForegroundCheckMs);
  if (ready < 0 && errno == EINTR) return true;
  if (ready < 0) {
    KeyboardGone();
    return false;
  }
  if (fds[1].revents != 0) return false;
  if (!listening) {
    if (AwaitingForeground()) WakeProgram();  // the program's thread sets it up
    return true;
  }
  if (ready == 0) {
    if (incomplete) feed_.FlushIncomplete();  // a lone Esc
    return true;
  }
  return ReadKeys(fds[0].revents, bytes);
}

bool KeyboardReader::ReadKeys(short events, std::span<std::uint8_t> bytes) {
  if ((events & POLLIN) == 0) {  // hung up, or not open
    KeyboardGone();
    return false;
  }
  if (!TerminalSetUp()) return true;  // put back for a stop meanwhile
  const ssize_t count = read(keyboard_fd_, bytes.data(), bytes.size());
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (count < 0 && errno == EIO && InTerminalBackground()) return true;  // moved to the background
  if (count <= 0) {  // end of file or EIO: the terminal is gone
    KeyboardGone();
    return false;
  }
  feed_.FeedRead(bytes.first(static_cast<std::size_t>(count)));
  return true;
}

void KeyboardReader::KeyboardGone() {
  feed_.FlushIncomplete();
  if (HangUpsIgnored()) {
    // The run goes on without the terminal, and its keyboard reads as ended.
    events_.PostOrdinaryKey();  // a pause can no longer end by a key
    display_.TerminalGone();    // before the end shows: no console is left then
    ended_.store(true);
  } else {
    // Ends the run as a hang-up does, in the program's own flow: at the next
    // poll, or in the wait where it stands.
    events_.PostStop(kHangUp);
  }
  WakeProgram();
}

void KeyboardReader::RingBell() { display_.Bell(); }

TypeAheadQueue::Pushed KeyboardReader::QueueKey(Key key) {
  if (!queue_keys_) return {false, false};
  std::lock_guard lock(queue_mutex_);
  return queue_.Push(key);
}

void KeyboardReader::WakeProgram() { PostByte(wake_fd_); }

void KeyboardReader::OnTypedBreak() { NoteTypedBreak(); }

void KeyboardReader::OnSuspendKey() { SuspendJob(); }

}  // namespace digipat
