// The expected redirected output of the seed-0 run, from the reference data.
//
// Writes the expected redirected output of the seed-0 run, built from the
// reference display data, to standard output.

#include <iostream>

#include "display_reference.hpp"

int main() {
  std::cout << digipat::testing::SeedZeroStream();
  return std::cout.good() ? 0 : 1;
}
