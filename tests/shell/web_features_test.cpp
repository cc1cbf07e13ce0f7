#include "lib/web_features.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zu::FeatureSwitch;

constexpr const char* opportunistic = "OpportunisticSweepingAndGarbageCollection";

struct FeaturesCase {
  const char* name;
  const char* wanted;
  std::vector<FeatureSwitch> switches;
};

class WebFeatures : public testing::TestWithParam<FeaturesCase> {};

TEST_P(WebFeatures, AppSwitchesThenTheWantedOnesLastWordWins) {
  const FeaturesCase& c = GetParam();
  EXPECT_EQ(zu::web_features(c.wanted), c.switches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebFeatures,
    testing::Values(
        // nothing asked: the collections run on their own timers in every view
        FeaturesCase{"NothingWanted", "", {{opportunistic, false}}},
        FeaturesCase{"OneOn", "Compositing=1", {{opportunistic, false}, {"Compositing", true}}},
        FeaturesCase{"BareNameIsOn", "Compositing", {{opportunistic, false}, {"Compositing", true}}},
        FeaturesCase{"OneOff", "Compositing=0", {{opportunistic, false}, {"Compositing", false}}},
        // only 0 switches off
        FeaturesCase{"AnyOtherValueIsOn", "A=no,B=", {{opportunistic, false}, {"A", true}, {"B", true}}},
        // a person may turn the app's own switch back
        FeaturesCase{"OverridesTheApp", "OpportunisticSweepingAndGarbageCollection=1", {{opportunistic, true}}},
        FeaturesCase{"LastWordWins", "A=1,A=0,B=0,B", {{opportunistic, false}, {"A", false}, {"B", true}}},
        FeaturesCase{"EmptyItemsSkipped", ",,A=1,,=1,", {{opportunistic, false}, {"A", true}}}),
    [](const testing::TestParamInfo<FeaturesCase>& info) { return std::string(info.param.name); });

}  // namespace
