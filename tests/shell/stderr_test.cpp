// What the core says on stderr when a file of its own cannot be written: one line under
// the program's name, said once while the fault lasts.
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app_fixture.hpp"
#include "lib/daily_summary.hpp"
#include "lib/state_file.hpp"
#include "product.hpp"

namespace zu::test {
namespace {

namespace fs = std::filesystem;

// A file where a folder should be.
void block(const fs::path& where) {
  fs::create_directories(where.parent_path());
  ASSERT_TRUE(write_state_file(where.string(), "a file, not a folder", nullptr));
}

// The error the file functions give for `path` now, which the line must carry whole.
std::string write_error(const fs::path& path) {
  std::string error;
  EXPECT_FALSE(write_state_file(path.string(), "{}", &error));
  return error;
}

struct SaidCase {
  const char* name;
  // Puts a fault under `folder` into `config`; answers the error the line carries.
  std::string (*fault)(const fs::path& folder, AppConfig& config);
  // Meets the fault once more after the start.
  void (*again)(App& app);
  const char* then;  // what the line says after the error
  // A line the start says first, when the fault is also met at the start; none when null.
  std::string (*at_start)(const fs::path& folder) = nullptr;
};

void PrintTo(const SaidCase& c, std::ostream* out) { *out << c.name; }

class SaidOnStderr : public testing::TestWithParam<SaidCase> {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("zu-said-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::remove_all(folder);
    fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1}};
    // nine in the evening wherever the tests run: the day's summary is due
    fake.wall_start = local_hour_of_day(std::chrono::sys_days{std::chrono::October / 12 / 2026} + std::chrono::hours(12), 21);
  }
  void TearDown() override {
    fake.finish();
    app.reset();
    fs::remove_all(folder);
  }

  fs::path folder;
  FakePlatform fake;
  std::unique_ptr<App> app;
};

TEST_P(SaidOnStderr, OneLineUnderTheProgramsNameOnce) {
  const SaidCase& c = GetParam();
  AppConfig config{"zu://app", wallet, {}, {}};
  const std::string error = c.fault(folder, config);
  ASSERT_FALSE(error.empty());

  testing::internal::CaptureStderr();
  app = std::make_unique<App>(fake, std::move(config));
  std::string setup_error;
  const bool built = app->setup({}, &setup_error);
  fake.drain();
  c.again(*app);
  c.again(*app);
  const std::string said = testing::internal::GetCapturedStderr();

  ASSERT_TRUE(built) << setup_error;
  const std::string first = c.at_start ? std::string(program) + ": " + c.at_start(folder) + "\n" : "";
  EXPECT_EQ(said, first + std::string(program) + ": " + error + c.then + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaidOnStderr,
    testing::Values(
        SaidCase{"data_folder_at_the_start",
                 [](const fs::path& folder, AppConfig& config) {
                   block(folder / "data");
                   config.state_path = (folder / "data" / "state.json").string();
                   std::string error;
                   EXPECT_FALSE(state_folder_writable(config.state_path, &error));
                   return error;
                 },
                 [](App& app) { EXPECT_FALSE(app.command("store_state", {{"text", "{}"}}).ok); },
                 "; changes will not be kept"},
        SaidCase{"state_write",
                 [](const fs::path& folder, AppConfig& config) {
                   // a folder where the file should be: its own folder can be written
                   fs::create_directories(folder / "state.json");
                   config.state_path = (folder / "state.json").string();
                   return write_error(config.state_path);
                 },
                 [](App& app) { EXPECT_FALSE(app.command("store_state", {{"text", "{}"}}).ok); },
                 "; changes will not be kept",
                 // the start reads past the folder, and says so
                 [](const fs::path& folder) {
                   return "ignoring " + (folder / "state.json").string() + ": not a regular file (a folder)";
                 }},
        SaidCase{"autostart_entry",
                 [](const fs::path& folder, AppConfig& config) {
                   block(folder / "config" / "autostart");
                   config.autostart.user_entry = (folder / "config" / "autostart" / "io.zu.Rozi.desktop").string();
                   config.autostart.executable = "/usr/bin/zu-rozi";
                   return write_error(config.autostart.user_entry);
                 },
                 [](App& app) {
                   EXPECT_FALSE(app.command("set_preferences", {{"start_at_login", true},
                                                                {"keep_running_when_closed", true},
                                                                {"notify_earnings", false}})
                                    .ok);
                 },
                 ""},
        SaidCase{"summary_day",
                 [](const fs::path& folder, AppConfig& config) {
                   block(folder / "state");
                   config.summary_path = (folder / "state" / "zu-rozi" / "daily-summary").string();
                   return write_error(config.summary_path);
                 },
                 [](App& app) {
                   EXPECT_TRUE(app.command("set_preferences", {{"start_at_login", true},
                                                               {"keep_running_when_closed", true},
                                                               {"notify_earnings", true}})
                                   .ok);
                   // sent once a day: the second answer sends nothing and says nothing
                   EXPECT_TRUE(app.command("daily_summary", {{"amount", "1.5"}}).ok);
                 },
                 "; the summary may come again today after a restart"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zu::test
