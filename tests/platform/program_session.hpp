// ProgramSession: the driver of end-to-end runs of the built program.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/vterm_screen.hpp"

namespace digipat::testing {

// The program under test, and what every end-to-end test knows of it.
inline constexpr char kProgramPath[] = DIGIPAT_BINARY_DIR "/digipat";
inline constexpr std::string_view kSeedPrompt = "Random-number seed (-32768 to 32767)? ";
inline constexpr int kRunErrorStatus = 1;
inline constexpr int kInterruptedStatus = 130;

// The one reason that every test which needs a pseudo-terminal gives for its
// skip when none can be opened, as in a bare container.
inline constexpr char kNoPseudoTerminals[] = "no pseudo-terminals: /dev/pts is not mounted";

// Whether a test that needs a pseudo-terminal fails rather than skips when
// none opens: continuous integration sets DIGIPAT_REQUIRE_PTY=1, so that no
// terminal test of its runs is left out unseen.
inline bool PseudoTerminalsRequired() {
  const char* const value = std::getenv("DIGIPAT_REQUIRE_PTY");
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

// Whether a pseudo-terminal opens here (tried once).
inline bool PseudoTerminalsOpen() {
  static const bool kOpen = [] {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    close(master);
    close(slave);
    return true;
  }();
  return kOpen;
}

// Where the program's terminal comes from.
enum class Terminal {
  kNone,            // a session of its own without a terminal: /dev/tty does not open
  kControlling,     // a pseudo-terminal that is the session's controlling terminal
  kNotControlling,  // a pseudo-terminal on the standard streams only: no SIGHUP from it
  // As kNotControlling, but in a process group of its own inside the test's
  // session, as a shell's job: a stop signal stops it.
  kJob,
};

// What a standard stream of the program is.
enum class Stream {
  kTerminal,      // the pseudo-terminal
  kPipe,          // a pipe to or from the test
  kClosed,        // not open at all
  kFull,          // /dev/full (writes fail with ENOSPC)
  kReadOnlyNull,  // /dev/null opened for reading only
  kFile,          // Launch::file, created empty
};

struct Launch {
  Terminal terminal = Terminal::kControlling;
  Stream in = Stream::kTerminal;
  Stream out = Stream::kTerminal;
  Stream err = Stream::kTerminal;
  std::string file{};                                          // for Stream::kFile
  std::vector<int> ignored_signals{};                          // ignored when the program starts
  std::vector<std::pair<__rlimit_resource, rlim_t>> limits{};  // soft and hard limits
  bool read_stdout = true;                                     // false: a stalled reader
  std::size_t close_stdout_after = 0;  // > 0: the reader goes after that many bytes
  int rows = 25;
  int columns = 80;
  std::vector<std::string> args{};                     // the command-line arguments
  std::optional<std::string> term = "xterm-256color";  // TERM; nothing: unset
  std::vector<std::string> environment{};              // more NAME=value entries
  // With a piped standard output: the test keeps the pipe's write end, one
  // open file description with the program's standard output.
  bool share_stdout_pipe = false;
};

// One run of a program under test: on a pseudo-terminal whose output feeds a
// terminal emulator (the emulator's replies go back as input), or without
// one; its standard streams as the Launch says. Everything waits with a
// deadline, and the destructor kills what is left.
class ProgramSession {
 public:
  using Clock = std::chrono::steady_clock;

  ProgramSession(const char* path, Launch launch)
      : launch_(std::move(launch)), vt_(launch_.rows, launch_.columns) {
    signal(SIGPIPE, SIG_IGN);  // the test writes to pipes the program may have left
    if (!OpenEnds()) return;
    const std::vector<char*> environment = Environment();
    arguments_.push_back(const_cast<char*>(path));
    for (std::string& arg : launch_.args) arguments_.push_back(arg.data());
    arguments_.push_back(nullptr);
    child_ = fork();
    if (child_ == 0) RunChild(path, environment);
    CloseChildEnds();
  }

  ~ProgramSession() {
    if (child_ > 0 && !status_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    for (int* fd : {&master_, &slave_, &in_write_, &out_read_, &err_read_}) CloseFd(*fd);
  }
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  bool Started() const { return child_ > 0; }
  bool HasTerminal() const { return launch_.terminal != Terminal::kNone; }
  // The session needed a pseudo-terminal and none opened.
  bool NoPseudoTerminal() const { return no_pseudo_terminal_; }

  // Bytes for a piped standard input, and its end.
  void Feed(std::string_view bytes) const {
    while (in_write_ >= 0 && !bytes.empty()) {
      const ssize_t n = write(in_write_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void EndInput() { CloseFd(in_write_); }
  // Keys typed on the terminal.
  void Type(std::string_view bytes) const {
    while (master_ >= 0 && !bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void Signal(int signal_number) const { kill(child_, signal_number); }
  // Bytes that reach the terminal from elsewhere (a shell while the program
  // is stopped).
  void ShowOnTerminal(std::string_view bytes) { vt_.Feed(bytes); }
  // Pumps until the program has stopped (a job only); true when it has.
  bool WaitForStop(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
      Pump(10);
      int raw = 0;
      if (waitpid(child_, &raw, WNOHANG | WUNTRACED) == child_ && WIFSTOPPED(raw)) return true;
    }
    return false;
  }
  // The terminal goes away: its master side is closed.
  void HangUp() { CloseFd(master_); }
  // The terminal takes no more output (a frozen emulator): the master is no
  // longer read, and its queue is filled with NUL bytes, which a terminal
  // ignores even inside a control sequence. True once the terminal's side
  // has taken nothing for a while.
  bool BackUpTerminal() {
    terminal_held_ = true;
    const char* const name = ttyname(slave_);
    const int filler =
        name == nullptr ? -1 : open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (filler < 0) return false;
    const std::array<char, 4096> zeros{};
    const auto end = Clock::now() + std::chrono::seconds(20);
    bool backed_up = false;
    while (!backed_up && Clock::now() < end) {
      while (write(filler, zeros.data(), zeros.size()) > 0) {
      }
      pollfd room{slave_, POLLOUT, 0};
      backed_up = poll(&room, 1, 300) == 0;
    }
    close(filler);
    return backed_up;
  }
  // The terminal is read again.
  void ReleaseTerminal() { terminal_held_ = false; }
  // The test's own descriptor of the pipe the program writes its standard
  // output to (Launch::share_stdout_pipe), or of its terminal.
  int SharedStdoutWriter() const { return launch_.out == Stream::kTerminal ? slave_ : out_write_; }
  // Whether the program is stopped now, without reading anything.
  bool Stopped() const {
    const std::string path = "/proc/" + std::to_string(child_) + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::array<char, 512> text{};
    const ssize_t n = read(fd, text.data(), text.size() - 1);
    close(fd);
    if (n <= 0) return false;
    // pid (name) state ...: the name may hold blanks and parentheses.
    const std::string_view stat(text.data(), static_cast<std::size_t>(n));
    const std::size_t name_end = stat.rfind(')');
    return name_end != std::string_view::npos && name_end + 2 < stat.size() &&
           stat[name_end + 2] == 'T';
  }
  void Resize(int rows, int columns) const {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Reads what the program wrote for up to `timeout_ms`; true if anything came.
  bool Pump(int timeout_ms) {
    const int master = terminal_held_ ? -1 : master_;
    std::array<pollfd, 3> fds = {{{master, POLLIN, 0},
                                  {launch_.read_stdout ? out_read_ : -1, POLLIN, 0},
                                  {err_read_, POLLIN, 0}}};
    if (poll(fds.data(), fds.size(), timeout_ms) <= 0) return false;
    bool any = ReadAll(out_read_, stdout_, launch_.read_stdout);
    any = ReadAll(err_read_, stderr_, true) || any;
    if (launch_.close_stdout_after > 0 && stdout_.size() >= launch_.close_stdout_after) {
      CloseFd(out_read_);
    }
    std::string screen_bytes;
    if (ReadAll(master, screen_bytes, true)) {
      any = true;
      output_ += screen_bytes;
      vt_.Feed(screen_bytes);
      const std::string replies = vt_.TakeOutput();
      if (!replies.empty()) Type(replies);
    }
    return any;
  }

  // Pumps until `condition` holds or the deadline passes.
  bool WaitFor(const std::function<bool(const VtScreen&)>& condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto end = Clock::now() + deadline;
    while (!condition(vt_)) {
      if (Clock::now() >= end) return false;
      Pump(20);
    }
    return true;
  }
  bool WaitForStdout(std::string_view text,
                     std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    return WaitFor([&](const VtScreen&) { return stdout_.find(text) != std::string::npos; },
                   deadline);
  }

  // Pumps until the program has written nothing for `quiet`.
  bool WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    auto last = Clock::now();
    while (Clock::now() < end) {
      if (Pump(10)) last = Clock::now();
      if (Clock::now() - last >= quiet) return true;
    }
    return false;
  }

  // The exit status (128 + n when killed by signal n), or nothing at the
  // deadline. Afterwards the pipes are read to their end.
  std::optional<int> WaitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto end = Clock::now() + deadline;
    while (!status_ && Clock::now() < end) {
      Pump(10);
      int raw = 0;
      if (waitpid(child_, &raw, WNOHANG) == child_) {
        signal_ = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + signal_;
      }
    }
    if (status_) {
      launch_.read_stdout = true;
      while (Pump(0)) {
      }
      ReadAll(out_read_, stdout_, true);
      ReadAll(err_read_, stderr_, true);
    }
    return status_;
  }
  // The signal the program died of; 0 when it exited.
  int TermSignal() const { return signal_; }

  bool TermiosAsBefore() const {
    termios now{};
    if (tcgetattr(slave_, &now) != 0) return false;
    return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag &&
           now.c_cflag == before_.c_cflag && now.c_lflag == before_.c_lflag &&
           std::memcmp(now.c_cc, before_.c_cc, sizeof now.c_cc) == 0;
  }

  const VtScreen& Screen() const { return vt_; }
  const std::string& Output() const { return output_; }  // every byte sent to the terminal
  const std::string& StdoutText() const { return stdout_; }
  const std::string& StderrText() const { return stderr_; }

 private:
  static void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }

  // Reads what is there; returns true when anything came. `keep` false
  // leaves the bytes unread.
  static bool ReadAll(int fd, std::string& into, bool keep) {
    if (fd < 0 || !keep) return false;
    bool any = false;
    std::array<char, 65536> buffer{};
    for (;;) {
      const ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n <= 0) return any;
      any = true;
      into.append(buffer.data(), static_cast<std::size_t>(n));
    }
  }

  bool OpenEnds() {
    if (HasTerminal()) {
      winsize size{};
      size.ws_row = static_cast<unsigned short>(launch_.rows);
      size.ws_col = static_cast<unsigned short>(launch_.columns);
      if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        no_pseudo_terminal_ = true;
        return false;
      }
      tcgetattr(slave_, &before_);
      fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
      // No other program may hold the master: closing it must hang the terminal up.
      fcntl(master_, F_SETFD, FD_CLOEXEC);
      fcntl(slave_, F_SETFD, FD_CLOEXEC);
    }
    return OpenPipe(launch_.in, in_read_, in_write_) &&
           OpenPipe(launch_.out, out_read_, out_write_) &&
           OpenPipe(launch_.err, err_read_, err_write_);
  }
  static bool OpenPipe(Stream stream, int& read_end, int& write_end) {
    if (stream != Stream::kPipe) return true;
    std::array<int, 2> fds{};
    if (pipe2(fds.data(), O_CLOEXEC) != 0) return false;
    read_end = fds[0];
    write_end = fds[1];
    return true;
  }
  void CloseChildEnds() {
    for (int* fd : {&in_read_, &err_write_}) CloseFd(*fd);
    if (!launch_.share_stdout_pipe) CloseFd(out_write_);
    for (const int fd : {out_read_, err_read_}) {
      if (fd >= 0) fcntl(fd, F_SETFL, O_NONBLOCK);
    }
  }

  std::vector<char*> Environment() {
    environment_.clear();
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text = *entry;
      if (!text.starts_with("LANG=") && !text.starts_with("LC_ALL=") &&
          !text.starts_with("TERM=") && !text.starts_with("NO_COLOR=")) {
        environment_.emplace_back(text);
      }
    }
    environment_.emplace_back("LANG=C.UTF-8");
    if (launch_.term) environment_.emplace_back("TERM=" + *launch_.term);
    for (const std::string& entry : launch_.environment) environment_.push_back(entry);
    std::vector<char*> pointers;
    for (std::string& entry : environment_) pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  // In the child: only async-signal-safe calls from here on.
  int StreamFd(Stream stream, int pipe_end, bool output) const {
    switch (stream) {
      case Stream::kTerminal:
        return slave_;
      case Stream::kPipe:
        return pipe_end;
      case Stream::kClosed:
        return -1;
      case Stream::kFull:
        return open("/dev/full", O_WRONLY);
      case Stream::kReadOnlyNull:
        return open("/dev/null", O_RDONLY);
      case Stream::kFile:
        return open(launch_.file.c_str(), (output ? O_WRONLY : O_RDONLY) | O_CREAT | O_TRUNC, 0600);
    }
    return -1;
  }

  [[noreturn]] void RunChild(const char* path, const std::vector<char*>& environment) const {
    if (launch_.terminal == Terminal::kJob) {
      setpgid(0, 0);
    } else {
      setsid();
    }
    if (launch_.terminal == Terminal::kControlling) ioctl(slave_, TIOCSCTTY, 0);
    std::array<int, 3> targets = {StreamFd(launch_.in, in_read_, false),
                                  StreamFd(launch_.out, out_write_, true),
                                  StreamFd(launch_.err, err_write_, true)};
    // Copies above 2 first, so that no dup2 below overwrites a target.
    for (int& fd : targets) {
      if (fd >= 0) fd = fcntl(fd, F_DUPFD, 3);
    }
    for (int fd = 0; fd < 3; ++fd) {
      const int target = targets[static_cast<std::size_t>(fd)];
      if (target >= 0) {
        dup2(target, fd);
      } else {
        close(fd);
      }
    }
    close_range(3, ~0U, 0);

    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
      signal(signal_number, SIG_DFL);
    for (const int signal_number : launch_.ignored_signals) signal(signal_number, SIG_IGN);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (const auto& [resource, value] : launch_.limits) {
      const rlimit limit{value, value};
      setrlimit(resource, &limit);
    }
    execve(path, arguments_.data(), environment.data());
    _exit(127);
  }

  Launch launch_;
  VtScreen vt_;
  int master_ = -1;
  int slave_ = -1;
  int in_read_ = -1;
  int in_write_ = -1;
  int out_read_ = -1;
  int out_write_ = -1;
  int err_read_ = -1;
  int err_write_ = -1;
  pid_t child_ = -1;
  bool terminal_held_ = false;
  bool no_pseudo_terminal_ = false;
  termios before_{};
  std::optional<int> status_;
  int signal_ = 0;
  std::vector<std::string> environment_;
  std::vector<char*> arguments_;
  std::string output_;
  std::string stdout_;
  std::string stderr_;
};

// ThreadSanitizer's run-time may drop a signal from outside that reaches the
// program while it runs its own code; tests that send signals are left to the
// other builds there.
inline constexpr bool kSignalsMayBeLost =
#ifdef DIGIPAT_THREAD_SANITIZER
    true;
#else
    false;
#endif

// A run with no terminal at all: standard input, output and error are pipes.
struct HeadlessResult {
  int status = -1;
  std::string out;
  std::string err;
};

// `args` are the program's options; `out` may be other than a pipe.
inline HeadlessResult RunHeadless(const char* path, std::string_view input,
                                  std::vector<std::string> args, Stream out = Stream::kPipe) {
  ProgramSession session(path, Launch{.terminal = Terminal::kNone,
                                      .in = Stream::kPipe,
                                      .out = out,
                                      .err = Stream::kPipe,
                                      .args = std::move(args)});
  session.Feed(input);
  session.EndInput();
  HeadlessResult result;
  result.status = session.WaitForExit(std::chrono::seconds(60)).value_or(-1);
  result.out = session.StdoutText();
  result.err = session.StderrText();
  return result;
}

inline HeadlessResult RunHeadless(const char* path, std::string_view input) {
  return RunHeadless(path, input, {});
}

// The lowest row that shows anything but blanks (0 for a blank screen).
inline int LowestTextRow(const VtScreen& vt) {
  for (int row = vt.Rows(); row >= 1; --row) {
    if (vt.RowText(row) != std::string(static_cast<std::size_t>(vt.Columns()), ' ')) return row;
  }
  return 0;
}

// How many times `part` occurs in `text`, overlaps counted.
inline std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

inline bool RowStartsWith(const VtScreen& vt, int row, std::string_view text) {
  return vt.RowText(row).starts_with(text);
}

inline std::optional<int> FindRow(const VtScreen& vt, std::string_view text) {
  for (int row = 1; row <= vt.Rows(); ++row) {
    if (vt.RowText(row).find(text) != std::string::npos) return row;
  }
  return std::nullopt;
}

}  // namespace digipat::testing

// The first check of a test on its session (a ProgramSession or a
// ShellSession): when the session needed a pseudo-terminal and none opened,
// the test is skipped with the one reason (or fails with it, when they are
// required); otherwise the session must have started.
#define ASSERT_SESSION_STARTED(session)                                                   \
  do {                                                                                    \
    if ((session).NoPseudoTerminal() && !::digipat::testing::PseudoTerminalsRequired()) { \
      GTEST_SKIP() << ::digipat::testing::kNoPseudoTerminals;                             \
    }                                                                                     \
    ASSERT_TRUE((session).Started())                                                      \
        << ((session).NoPseudoTerminal() ? ::digipat::testing::kNoPseudoTerminals         \
                                         : "the session did not start");                  \
  } while (false)

// For a test whose sessions start inside its helpers: skipped (or failed,
// when they are required) with the one reason when no pseudo-terminal opens.
#define SKIP_WITHOUT_PSEUDO_TERMINALS()                         \
  do {                                                          \
    if (!::digipat::testing::PseudoTerminalsOpen()) {           \
      if (!::digipat::testing::PseudoTerminalsRequired()) {     \
        GTEST_SKIP() << ::digipat::testing::kNoPseudoTerminals; \
      }                                                         \
      FAIL() << ::digipat::testing::kNoPseudoTerminals;         \
    }                                                           \
  } while (false)
