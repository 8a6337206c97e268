// ai_extent_check FILE...: writes the extent problems of each .ai file (see
// ai_extent.hpp) and exits with status 1 when any file has one.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/support/ai_extent.hpp"

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    for (const std::string& p : rt_test::extent_problems(bytes.str())) {
      std::cout << argv[i] << ": " << p << "\n";
      status = 1;
    }
  }
  return status;
}
