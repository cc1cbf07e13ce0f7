#pragma once

#include <gtest/gtest.h>

#include "fake_platform.hpp"
#include "lib/app.hpp"

namespace zu::test {

inline constexpr const char* wallet = "https://wallet.zevoru.example";

// An app over the fake desktop: one 1920 × 1080 monitor at scale 1 with a top panel.
class AppTest : public testing::Test {
 protected:
  void SetUp() override {
    fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1}};
  }
  void TearDown() override {
    fake.finish();
    EXPECT_TRUE(fake.unreadable_scripts.empty()) << fake.unreadable_scripts.front();
  }

  void start(LaunchFlags flags = {}) {
    std::string error;
    ASSERT_TRUE(app.setup(flags, &error)) << error;
    fake.drain();
  }

  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& e : fake.emitted) names.push_back(e.event);
    return names;
  }

  std::vector<Emitted> events(std::string_view name) const {
    std::vector<Emitted> found;
    for (const auto& e : fake.emitted)
      if (e.event == name) found.push_back(e);
    return found;
  }

  FakePlatform fake;
  App app{fake, AppConfig{"zu://app", wallet, {}, {}}};
};

}  // namespace zu::test
