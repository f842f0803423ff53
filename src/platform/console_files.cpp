// Finding the console: the terminal the screen goes to and the keys come from, or none.
#include "platform/console_files.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "platform/terminfo.hpp"
#include "platform/wake_pipe.hpp"

namespace digipat {

namespace {

// /dev/tty names the controlling terminal but is a device of its own, so a
// descriptor is compared with it through its session.
bool IsControllingTerminal(int fd) { return isatty(fd) != 0 && tcgetsid(fd) == getsid(0); }

// A shell without job control starts an asynchronous command with SIGINT
// ignored, in the foreground with the script that goes on reading the
// terminal: a run with neither stream on the terminal leaves it to the script.
bool InterruptIgnored() {
  struct sigaction current {};
  return sigaction(SIGINT, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

constexpr int kScreenOpenFlags = O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

// A terminal of unknown kind, or one that takes no control sequences (an
// editor's shell buffer), is used as a stream device.
bool TerminalTakesSequences() {
  const char* const term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

}  // namespace

bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         first.st_rdev == second.st_rdev;
}

int OpenTerminalAnew(int fd) {
  std::array<char, 256> name{};
  if (ttyname_r(fd, name.data(), name.size()) == 0) {
    const int opened = open(name.data(), kScreenOpenFlags);
    if (opened >= 0 && SameTerminal(opened, fd)) return opened;
    if (opened >= 0) close(opened);
  }
  return IsControllingTerminal(fd) ? open("/dev/tty", kScreenOpenFlags) : -1;
}

bool Utf8Terminal(int fd) {
  if (fd < 0) return false;
  const std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf8";
}

ConsoleFiles FindConsole() {
  ConsoleFiles files;
  if (!TerminalTakesSequences()) return files;  // as with both streams redirected
  const bool stdin_tty = isatty(STDIN_FILENO) != 0;
  const bool stdout_tty = isatty(STDOUT_FILENO) != 0;
  if (!stdin_tty && !stdout_tty && InterruptIgnored()) return files;  // headless
  if (stdout_tty) {
    files.opened_screen_fd = OpenTerminalAnew(STDOUT_FILENO);
    files.screen_fd = files.opened_screen_fd >= 0 ? files.opened_screen_fd : STDOUT_FILENO;
  } else {
    files.opened_tty_fd = open("/dev/tty", kScreenOpenFlags);
    files.screen_fd = files.opened_tty_fd;
  }
  if (files.screen_fd < 0) return files;  // headless
  files.capabilities = ReadTerminalCapabilities(files.screen_fd);
  // A terminal that is not placed by the ANSI sequences takes none of them.
  if (!files.capabilities.ansi_addressing) {
    CloseIfOpen(files.opened_screen_fd);
    CloseIfOpen(files.opened_tty_fd);
    return ConsoleFiles{};
  }
  files.stdout_is_console = stdout_tty;
  files.stdin_is_console = stdin_tty && (stdout_tty ? SameTerminal(STDIN_FILENO, STDOUT_FILENO)
                                                    : IsControllingTerminal(STDIN_FILENO));
  if (files.stdin_is_console) {
    files.keyboard_fd = STDIN_FILENO;
  } else {
    if (files.opened_tty_fd < 0) {
      files.opened_tty_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    files.keyboard_fd = files.opened_tty_fd >= 0 ? files.opened_tty_fd : files.screen_fd;
  }
  return files;
}

}  // namespace digipat
