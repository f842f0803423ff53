// The page's downloads: each run's trace and weights CSV, the very rows the
// program writes to its files, handed to page.js as a pointer and a length.
#include "platform/web/page_downloads.hpp"

#include <emscripten.h>

#include <new>

namespace digipat {

namespace {

// A whole run's trace is a little over 2 MB (2,086,655 bytes for seed 0), its
// weights about 33 KB; a longer one grows the buffer.
constexpr std::size_t kTraceBytes = std::size_t{2304} * 1024;
constexpr std::size_t kWeightsBytes = std::size_t{40} * 1024;

// The download that page.js asks for by number: 0 the trace, 1 the weights.
const PageDownload* DownloadNumbered(int which) {
  if (which == 0) return &PageTraceDownload();
  if (which == 1) return &PageWeightsDownload();
  return nullptr;
}

}  // namespace

bool PageDownload::Write(std::span<const std::uint8_t> bytes) {
  try {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

PageDownload& PageTraceDownload() {
  static PageDownload download(kTraceBytes);
  return download;
}

PageDownload& PageWeightsDownload() {
  static PageDownload download(kWeightsBytes);
  return download;
}

// Where a download's bytes are and how many: null and 0 for an unknown one.
extern "C" {

EMSCRIPTEN_KEEPALIVE const std::uint8_t* digipat_page_download_data(int which) {
  const PageDownload* const download = DownloadNumbered(which);
  return download == nullptr ? nullptr : download->Bytes().data();
}

EMSCRIPTEN_KEEPALIVE std::size_t digipat_page_download_length(int which) {
  const PageDownload* const download = DownloadNumbered(which);
  return download == nullptr ? 0 : download->Bytes().size();
}

}  // extern "C"

}  // namespace digipat
