// The whole program on random standard input.
//
// The whole program on random standard input: hundreds of fixed seeds, each
// run headless (in a session of its own, without a terminal) with standard
// output and error in files and a deadline. A run ends normally (status 0)
// once a line is accepted and training has run, or with status 1 and "Input
// past end of file" when the input ends first, or with the interrupt status
// when the input holds Ctrl+C; never on a signal or with anything else.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/program_session.hpp"

namespace {

using digipat::testing::kProgramPath;

constexpr int kSeedCount = 400;
constexpr int kLineInputEvery = 25;  // one seed in this many may type whole lines
constexpr std::size_t kMaxInputLength = 200;
constexpr int kParallelRuns = 8;
constexpr auto kRunDeadline = std::chrono::seconds(30);
constexpr std::uint8_t kCtrlC = 3;

struct ProgramRun {
  int seed = 0;
  bool may_accept = false;  // the input holds a line end
  std::string input;
  std::string dir;
  pid_t pid = -1;
  std::chrono::steady_clock::time_point deadline;
};

// Mostly bytes without a line end, so that no line is ever accepted and the
// run ends at the end of the input; a few inputs hold line ends, digits and
// blanks, and so usually a valid seed line.
std::string RandomInput(int seed, bool with_lines) {
  std::mt19937 generator(static_cast<std::mt19937::result_type>(seed));
  const std::size_t length = generator() % (kMaxInputLength + 1);
  std::string input;
  for (std::size_t i = 0; i < length; ++i) {
    auto byte = static_cast<std::uint8_t>(generator());
    if (with_lines && generator() % 2 == 0) {
      static constexpr char kLineBytes[] = "0123456789 -+.,\r\n\b";
      byte = static_cast<std::uint8_t>(kLineBytes[generator() % (sizeof kLineBytes - 1)]);
    }
    if (!with_lines && (byte == '\r' || byte == '\n')) byte = ' ';
    input += static_cast<char>(byte);
  }
  return input;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Start(ProgramRun& run) {
  char pattern[] = "/tmp/digipat-robustness-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  run.dir = pattern;
  std::ofstream(run.dir + "/in", std::ios::binary) << run.input;
  const std::string in = run.dir + "/in";
  const std::string out = run.dir + "/out";
  const std::string err = run.dir + "/err";
  run.pid = fork();
  ASSERT_GE(run.pid, 0);
  if (run.pid == 0) {
    // A session of its own has no controlling terminal: the program runs headless.
    setsid();
    const int in_fd = open(in.c_str(), O_RDONLY);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(127);
    dup2(in_fd, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    execl(kProgramPath, kProgramPath, static_cast<char*>(nullptr));
    _exit(127);
  }
  run.deadline = std::chrono::steady_clock::now() + kRunDeadline;
}

std::string Describe(const ProgramRun& run) {
  std::ostringstream text;
  text << "seed " << run.seed << ", input bytes:";
  for (unsigned char c : run.input) text << ' ' << static_cast<int>(c);
  return text.str();
}

void Judge(const ProgramRun& run, int status) {
  SCOPED_TRACE(Describe(run));
  const std::string out = ReadWhole(run.dir + "/out");
  const std::string err = ReadWhole(run.dir + "/err");
  std::remove((run.dir + "/in").c_str());
  std::remove((run.dir + "/out").c_str());
  std::remove((run.dir + "/err").c_str());
  rmdir(run.dir.c_str());

  const bool interrupt_typed = run.input.find(static_cast<char>(kCtrlC)) != std::string::npos;
  // A break ends the run as SIGINT's default action does.
  const bool broken = WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
  ASSERT_TRUE(WIFEXITED(status) || (broken && interrupt_typed))
      << "killed by signal " << WTERMSIG(status) << "\n"
      << err;
  EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
  EXPECT_EQ(out.rfind("Random-number seed (-32768 to 32767)? ", 0), 0U)
      << "standard output starts with the seed question";
  if (broken) return;
  const int code = WEXITSTATUS(status);
  if (code == 1) {
    EXPECT_NE(err.find("Input past end of file"), std::string::npos) << err;
  } else if (code == 0) {
    EXPECT_TRUE(run.may_accept) << "a run without a line end never gets a seed";
  } else {
    ADD_FAILURE() << "exit status " << code;
  }
}

TEST(RobustnessTest, RandomStandardInputEndsCleanly) {
  struct stat info {};
  if (stat(kProgramPath, &info) != 0) GTEST_SKIP() << kProgramPath << " is not built";

  std::vector<ProgramRun> waiting;
  for (int seed = 0; seed < kSeedCount; ++seed) {
    ProgramRun run;
    run.seed = seed;
    run.may_accept = seed % kLineInputEvery == 0;
    run.input = RandomInput(seed, run.may_accept);
    waiting.push_back(run);
  }
  std::reverse(waiting.begin(), waiting.end());

  std::vector<ProgramRun> running;
  int trained = 0;
  while (!waiting.empty() || !running.empty()) {
    while (!waiting.empty() && running.size() < kParallelRuns) {
      running.push_back(waiting.back());
      waiting.pop_back();
      Start(running.back());
      if (HasFatalFailure()) return;
    }
    bool any_ended = false;
    for (auto it = running.begin(); it != running.end();) {
      int status = 0;
      const pid_t ended = waitpid(it->pid, &status, WNOHANG);
      if (ended == 0 && std::chrono::steady_clock::now() > it->deadline) {
        kill(it->pid, SIGKILL);
        waitpid(it->pid, &status, 0);
        ADD_FAILURE() << "no end within the deadline: " << Describe(*it);
      } else if (ended == 0) {
        ++it;
        continue;
      } else {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++trained;
        Judge(*it, status);
      }
      any_ended = true;
      it = running.erase(it);
    }
    if (!any_ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  RecordProperty("trained_runs", trained);
  EXPECT_GT(trained, 0) << "some seed line was accepted and training ran";
}

}  // namespace
