// What page.js calls: the keys, the rate, the requests and the hidden page, for the run under way.
#pragma once

#include <cstddef>

namespace digipat {

// The most key bytes the page hands over in one call.
inline constexpr std::size_t kPageKeyChunk = 1024;

// The rate the page asks for, kept between runs (0: as fast as it can).
int PageRate();
// While the page is hidden a paced run takes no turn: the time is not made up.
bool PageHidden();

}  // namespace digipat
