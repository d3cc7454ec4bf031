// The poem of the clock reading 12:34:56.78 on the first pass, for the tests.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace grolk::testing {

// The seed's first three stanzas (4, 3 and 1 lines), each closed by a blank
// line, as the recital types them: read from tests/seeded_poem.txt, which
// the end-to-end tests read too.
inline const std::vector<std::string>& SeededPoem() {
  static const std::vector<std::string> poem = [] {
    std::vector<std::string> lines;
    std::ifstream file(GROLK_SEEDED_POEM_FILE);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }();
  return poem;
}

}  // namespace grolk::testing
