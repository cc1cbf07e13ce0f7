// The shell's state belongs to the thread that made it: each use is checked against that
// thread, in debug builds by an assertion.
#include <gtest/gtest.h>

#include <thread>

#include "lib/shell.hpp"

namespace zu::test {
namespace {

TEST(MainOnly, KnowsTheThreadThatMadeIt) {
  Shell shell;
  EXPECT_TRUE(shell.busy.on_its_thread());
  bool elsewhere = true;
  std::thread([&] { elsewhere = shell.busy.on_its_thread(); }).join();
  EXPECT_FALSE(elsewhere);
}

TEST(MainOnlyDeathTest, AUseFromAnotherThreadStopsADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "the assertion is in debug builds only";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Shell shell;
  EXPECT_DEATH(std::thread([&] { shell.busy.set(true); }).join(), "on_its_thread");
  EXPECT_DEATH(std::thread([&] { (void)shell.popover_height.get(); }).join(), "on_its_thread");
#endif
}

}  // namespace
}  // namespace zu::test
