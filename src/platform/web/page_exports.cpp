// What page.js calls: the keys, the rate, the requests and the hidden page, for the run under way.
#include "platform/web/page_exports.hpp"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "platform/web/page_host.hpp"

namespace digipat {

namespace {

int page_rate = 0;
bool page_hidden = false;
// Where page.js puts the keys of one input event.
std::array<std::uint8_t, kPageKeyChunk> key_buffer{};

}  // namespace

int PageRate() { return page_rate; }

bool PageHidden() { return page_hidden; }

// The keys of one input event, written first into the key buffer (at most
// kPageKeyChunk bytes a call), the rate, the page's requests and whether the
// page is hidden; each goes to the run under way, if any.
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
