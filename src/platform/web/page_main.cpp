// The program in a web page (digipat-page.js): run after run on the page's
// terminal, each from the seed prompt, with the panel beside it.
#include <emscripten.h>

#include <string>

#include "platform/web/page_host.hpp"
#include "platform/web/page_panel.hpp"
#include "runtime/key_events.hpp"
#include "trainer/program.hpp"

namespace {

bool new_run_asked = false;

// One whole run on a fresh screen with fresh key events; returns its status.
int RunOnce(digipat::PagePanel& panel) {
  digipat::KeyEvents events;
  digipat::PageHost host(events);
  panel.BeginRun();
  digipat::TellPageRunStarted();
  const digipat::RunOptions options{.seed = std::nullopt,
                                    .trace = nullptr,
                                    .view = false,
                                    .line_trace = nullptr,
                                    .observer = &panel};
  // What escaped the program's own handling, reported below its last screen.
  std::string escaped;
  const int status = digipat::RunProgramAtTopLevel(host, events, host, nullptr, options, escaped);
  host.Flush();
  if (!escaped.empty()) host.WriteStderr("digipat: " + escaped + "\n");
  return status;
}

void WaitForNewRun() {
  while (!new_run_asked) digipat::SuspendForPage(-1);
  new_run_asked = false;
}

}  // namespace

// The page's "New run", once the last run has ended.
extern "C" EMSCRIPTEN_KEEPALIVE void digipat_page_new_run() { new_run_asked = true; }

int main() {
  static digipat::PagePanel panel;
  for (;;) {
    digipat::TellPageRunEnded(RunOnce(panel));
    WaitForNewRun();
  }
}
