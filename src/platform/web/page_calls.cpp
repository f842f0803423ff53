// The program's calls to page.js: the terminal's bytes, reports, runs, holds, the seed, the wait.
#include "platform/web/page_calls.hpp"

#include <emscripten.h>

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

void WriteToPage(std::span<const std::uint8_t> bytes) {
  digipat_page_write(bytes.data(), bytes.size());
}

void ReportToPage(std::string_view text) { digipat_page_report(text.data(), text.size()); }

void TellPageHeld(bool held) { digipat_page_held(held); }

void TellPageSeed(int seed) { digipat_page_seed(seed); }

void TellPageRunStarted() { digipat_page_run_started(); }

void TellPageRunEnded(int status, ErrorCode reason) {
  const std::string_view message = reason == 0 ? std::string_view() : MessageText(reason);
  digipat_page_run_ended(status, message.data(), message.size());
}

void SuspendForPage(double timeout_ms) { digipat_page_wait(timeout_ms); }

}  // namespace digipat
