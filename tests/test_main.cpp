// Test entry: the floating-point mode of the program (FTZ, DAZ and traps on
// invalid, divide-by-zero and overflow) holds in every test, and every test
// starts from the libraries' state before any call, in the folder the
// program was started in, whatever the tests before it left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "analysis/run_log.hpp"
#include "console/console_state.hpp"
#include "console/runtime.hpp"
#include "femaps/femaps_state.hpp"
#include "illustrator/ai_state.hpp"
#include "overlays/value_colors.hpp"
#include "projection/mp_state.hpp"

namespace {

class Fresh_State : public ::testing::EmptyTestEventListener {
 public:
  explicit Fresh_State(std::filesystem::path home) : home_(std::move(home)) {}

  void OnTestStart(const ::testing::TestInfo&) override {
    std::error_code ignored;
    std::filesystem::current_path(home_, ignored);
    Reset_Console_State();
    Reset_Illustrator_State();
    Reset_Projection_State();
    Reset_Overlays_State();
    Reset_Femaps_State();
    triage::reset_run_log();
  }

 private:
  std::filesystem::path home_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  rt::set_fp_mode();
  ::testing::UnitTest::GetInstance()->listeners().Append(new Fresh_State(std::filesystem::current_path()));
  return RUN_ALL_TESTS();
}
