// The main of every test program. Its output is bytes as they stand, so
// that the list of tests reads the same on every platform, and a run whose
// filter selects no test fails instead of passing without running any.
#include <gtest/gtest.h>

#include <cstdio>

#include "io/file.h"

int main(int argc, char** argv) {
  io::file::set_up_standard_output();
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  if (!GTEST_FLAG_GET(list_tests) &&
      ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fputs("no test matches the filter\n", stderr);
    return 1;
  }
  return status;
}
