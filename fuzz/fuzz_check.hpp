// FuzzCheck: a broken property stops the fuzz run with its message.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace digipat {

// Stops the fuzz run with a message when a property does not hold; the
// fuzzer then saves the input that broke it.
// What the target is looking at, shown with a broken property.
inline std::string& FuzzContext() {
  static std::string context;
  return context;
}

inline void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  if (!FuzzContext().empty()) std::fprintf(stderr, "while checking: %s\n", FuzzContext().c_str());
  std::abort();
}

}  // namespace digipat
