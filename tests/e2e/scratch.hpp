// A file of the running test's own (ctest runs the tests side by side) in a
// folder of the build tree.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

inline std::filesystem::path testScratch(const std::filesystem::path& root, const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string folder = std::string(test->test_suite_name()) + "." + test->name();
  std::replace(folder.begin(), folder.end(), '/', '-');
  const std::filesystem::path dir = root / folder;
  std::filesystem::create_directories(dir);
  return dir / name;
}
