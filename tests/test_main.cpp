// Test entry: the floating-point mode of the program (FTZ, DAZ and traps on
// invalid, divide-by-zero and overflow) holds in every test.
#include <gtest/gtest.h>

#include "console/runtime.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  rt::set_fp_mode();
  return RUN_ALL_TESTS();
}
