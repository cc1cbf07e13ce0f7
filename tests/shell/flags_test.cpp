/*
 * Checks how command-line arguments become launch flags and what the usage text promises. A table
 * of argument lists runs through `parse_launch_flags` for the four display flags, while help,
 * version and the usage text have a test of their own.
 */
#include "lib/flags.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lib/config.hpp"

namespace {

// The expected flags follow the arguments in the order compact, main window visible, reduced
// motion, slow motion.
struct FlagCase {
  std::vector<std::string_view> args;
  bool compact, main_visible, reduce_motion, slow_motion;
};

class LaunchFlagsTest : public testing::TestWithParam<FlagCase> {};

TEST_P(LaunchFlagsTest, EvaluatesWholeArgumentsOnly) {
  const FlagCase& c = GetParam();
  const zu::LaunchFlags flags = zu::parse_launch_flags(c.args);
  EXPECT_EQ(flags.compact, c.compact);
  EXPECT_EQ(flags.main_visible, c.main_visible);
  EXPECT_EQ(flags.reduce_motion, c.reduce_motion);
  EXPECT_EQ(flags.slow_motion, c.slow_motion);
}

TEST(LaunchFlags, AnswerHelpAndVersion) {
  // The last list holds near misses: there is no short form `-h`, and letter case matters.
  const std::vector<std::string_view> help{"--help"}, version{"--hidden", "--version"}, none{"-h", "--Version"};
  EXPECT_TRUE(zu::parse_launch_flags(help).help);
  EXPECT_TRUE(zu::parse_launch_flags(version).version);
  EXPECT_FALSE(zu::parse_launch_flags(none).help || zu::parse_launch_flags(none).version);
  EXPECT_NE(zu::usage().find("--slow-motion"), std::string_view::npos);
  // under the program's own name, as it is started
  EXPECT_TRUE(zu::usage().starts_with("Usage: " + std::string(zu::program) + " [OPTION]...\nShows "))
      << zu::usage();
  EXPECT_NE(zu::usage().find("from the dev server at " + std::string(zu::dev_origin) + "\n"), std::string_view::npos);
}

// The main window is visible unless `--hidden` or `--compact` is given, so `--compact` alone
// yields true, false, in either order with `--hidden`. Unknown words such as `--compact=1` or `x`
// are skipped and do not stop later flags from being read.
INSTANTIATE_TEST_SUITE_P(
    Launch, LaunchFlagsTest,
    testing::Values(FlagCase{{}, false, true, false, false},
                    FlagCase{{"--hidden"}, false, false, false, false},
                    FlagCase{{"--compact"}, true, false, false, false},
                    FlagCase{{"--compact", "--hidden"}, true, false, false, false},
                    FlagCase{{"--hidden", "--compact"}, true, false, false, false},
                    FlagCase{{"--compact=1"}, false, true, false, false},
                    FlagCase{{"-compact"}, false, true, false, false},
                    FlagCase{{"--HIDDEN", "compact"}, false, true, false, false},
                    FlagCase{{"x", "--slow-motion", "--reduce-motion", "y"}, false, true, true, true},
                    FlagCase{{"--reduce-motion", "--hidden"}, false, false, true, false}));

}  // namespace
