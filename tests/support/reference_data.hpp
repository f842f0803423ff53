// ReferenceDataLines: the lines of a reference-data file in tests/data/.
#pragma once

#include <fstream>
#include <string>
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

}  // namespace digipat::testing
