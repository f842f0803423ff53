// The program in a web page (digipat-page.js): run after run on the page's
// terminal, each from the seed prompt (the first from the link's seed when
// it has one), with the panel beside it.
#include <emscripten.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/web/page_calls.hpp"
#include "platform/web/page_downloads.hpp"
#include "platform/web/page_host.hpp"
#include "platform/web/page_panel.hpp"
#include "runtime/key_events.hpp"
#include "trainer/program.hpp"

namespace {

bool new_run_asked = false;
std::optional<std::int16_t> link_seed;

// One whole run on a fresh screen with fresh key events, its trace and weights
// kept for the page's downloads; tells the page how it ended.
void RunOnce(digipat::PagePanel& panel) {
  digipat::KeyEvents events;
  digipat::PageHost host(events, panel);
  panel.BeginRun();
  digipat::TellPageRunStarted();
  digipat::PageDownload& trace = digipat::PageTraceDownload();
  digipat::PageDownload& weights = digipat::PageWeightsDownload();
  trace.Clear();
  weights.Clear();
  const digipat::RunOptions options{.seed = link_seed,
                                    .trace = &trace,
                                    .view = false,
                                    .line_trace = nullptr,
                                    .observer = &host,
                                    .weights = &weights};
  link_seed.reset();  // a new run asks for its seed
  // What escaped the program's own handling, reported below its last screen.
  std::string escaped;
  const int status = digipat::RunProgramAtTopLevel(host, events, host, nullptr, options, escaped);
  host.Flush();
  if (!escaped.empty()) host.WriteStderr("digipat: " + escaped + "\n");
  digipat::TellPageRunEnded(status, host.Ending());
}

void WaitForNewRun() {
  while (!new_run_asked) digipat::SuspendForPage(-1);
  new_run_asked = false;
}

}  // namespace

// The page's "New run", once the last run has ended.
extern "C" EMSCRIPTEN_KEEPALIVE void digipat_page_new_run() { new_run_asked = true; }

// The seed of the page's link, for the first run, which then asks for none;
// the page has checked it (-32768 to 32767).
extern "C" EMSCRIPTEN_KEEPALIVE void digipat_page_set_seed(int seed) {
  if (seed < std::numeric_limits<std::int16_t>::min() ||
      seed > std::numeric_limits<std::int16_t>::max()) {
    return;
  }
  link_seed = static_cast<std::int16_t>(seed);
}

int main() {
  static digipat::PagePanel panel;
  for (;;) {
    RunOnce(panel);
    WaitForNewRun();
  }
}
