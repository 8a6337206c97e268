// Scratch files of a test program, in a folder of its own process under the
// system's temporary folder, so that test programs run side by side (ctest
// runs many at once, the test command also runs whole programs in parallel)
// never write over each other's files.  A death-test child, started again
// from the same program, inherits the folder through the environment and so
// writes where its parent looks.  The folder goes when its owner ends.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace rt_test {

class Process_Temp_Folder {
 public:
  Process_Temp_Folder() {
    const char* inherited = std::getenv(kVariable);
    if (inherited != nullptr && *inherited != '\0') {
      path_ = inherited;
    } else {
      path_ = std::filesystem::path(::testing::TempDir()) / ("rt_" + std::to_string(::getpid()));
      ::setenv(kVariable, path_.c_str(), 1);
      owner_ = true;
    }
    std::filesystem::create_directories(path_);
  }
  ~Process_Temp_Folder() {
    std::error_code ignored;
    if (owner_) std::filesystem::remove_all(path_, ignored);
  }
  Process_Temp_Folder(const Process_Temp_Folder&) = delete;
  Process_Temp_Folder& operator=(const Process_Temp_Folder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  static constexpr const char* kVariable = "RESID_TRIAGE_TEST_SCRATCH";
  std::filesystem::path path_;
  bool owner_ = false;
};

// The folder of this process (created on first use).
inline const std::filesystem::path& temp_folder() {
  static const Process_Temp_Folder folder;
  return folder.path();
}

// A path in that folder.
inline std::string temp_path(const std::string& name) { return (temp_folder() / name).string(); }

// A scratch file's name as a test types it at a text prompt: the test moves
// into the scratch folder (the test entry moves back before the next test)
// and types the bare name, which must fit the prompt's answer width or the
// program would read a cut name.
inline std::string typed_name(const std::string& name, std::size_t width) {
  std::filesystem::current_path(temp_folder());
  EXPECT_LE(name.size(), width) << "the typed name \"" << name << "\" has " << name.size()
                                << " characters; the prompt reads at most " << width;
  return name;
}

// A folder of the running test's own, "<prefix>_<suite>_<test>_<process id>"
// under the system's temporary folder (created when missing).
inline std::filesystem::path test_folder(const std::string& prefix) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              (prefix + "_" + info->test_suite_name() + "_" + info->name() + "_" +
                               std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace rt_test
