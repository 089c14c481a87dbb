// Where answers are not edited by the program, there is no editor to drive
// through a pseudo-terminal; the test says why it does not run.
#include <gtest/gtest.h>

TEST(Terminal, TypedAnswers) { GTEST_SKIP() << REFORMAT_TERMINAL_SKIPPED; }
