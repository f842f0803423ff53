// ReferenceDataLines: the lines of a reference-data file in tests/data/; the weights of seed 0.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace digipat::testing {

// The lines of a file in tests/data/, without blank lines and `#` remarks.
inline std::vector<std::string> ReferenceDataLines(const std::string& name) {
  std::ifstream in(std::string(DIGIPAT_TEST_DATA_DIR) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

// A weight of seed0-weights.txt: "start" or "end", the array's name
// ("InputWeights" or "OutputWeights") and its two indices.
using WeightKey = std::tuple<std::string, std::string, int, int>;

// Every weight of seed 0 at the start and the end, as its bit pattern.
inline std::map<WeightKey, std::uint32_t> SeedZeroWeightBits() {
  std::map<WeightKey, std::uint32_t> weights;
  for (const std::string& line : ReferenceDataLines("seed0-weights.txt")) {
    std::istringstream in(line);
    std::string tag;
    std::string array;
    int i = 0;
    int j = 0;
    std::uint32_t bits = 0;
    in >> tag >> array >> i >> j >> std::hex >> bits;
    weights[{tag, array, i, j}] = bits;
  }
  return weights;
}

}  // namespace digipat::testing
