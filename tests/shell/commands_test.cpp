/*
 * Sends named commands with JSON arguments to the shell and checks both the immediate reply and
 * what later happens on a fake desktop. Replies come back from `command` directly, while window
 * work waits in the fake's main-thread queue, so tests call `drain` before they look at frames,
 * focus or navigate events. The first group of tests shares one `app` and `fake` and calls `start`
 * before any command. The `KeptState` group builds its own `App` over a real file in a temporary
 * folder, so that stored text can be followed from the command to the disk and into the startup
 * script.
 */
#include <cmath>
#include <limits>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app_fixture.hpp"
#include "lib/state_file.hpp"

namespace zu::test {
namespace {

using json = Json;

struct ArgCase {
  const char* command;
  json args;
  const char* error;  // nullptr: accepted
};

class CommandArgs : public AppTest, public testing::WithParamInterface<ArgCase> {};

TEST_P(CommandArgs, AreCheckedByTheChannel) {
  start();
  const auto& c = GetParam();
  const Reply reply = app.command(c.command, c.args);
  if (c.error) {
    EXPECT_FALSE(reply.ok);
    // Compares the whole message, so the wording that pages receive, backticks included, is fixed
    // by the table below.
    EXPECT_EQ(reply.error, c.error);
  } else {
    EXPECT_TRUE(reply.ok) << reply.error;
    // An accepted command replies with null, so results have to be looked for in the shell or the
    // fake.
    EXPECT_TRUE(reply.value.is_null());
  }
}

// The table fixes the order of the checks: first the shape of `args`, then the command name, then
// its fields. Null `args` count as an empty object, as `expand` shows. Values are not converted,
// so the string "400" is refused as a height while 400 and 412.5 pass. Only `page` may be null; a
// null `height`, `label` or `start_at_login` is a type error and not a missing field.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandArgs,
    testing::Values(
        ArgCase{"fit_popover", json::object(), "invalid args `height` for command `fit_popover`: missing field `height`"},
        ArgCase{"fit_popover", {{"height", "400"}},
                "invalid args `height` for command `fit_popover`: invalid type: string, expected a number"},
        ArgCase{"fit_popover", {{"height", nullptr}},
                "invalid args `height` for command `fit_popover`: invalid type: null, expected a number"},
        ArgCase{"fit_popover", {{"height", true}},
                "invalid args `height` for command `fit_popover`: invalid type: boolean, expected a number"},
        ArgCase{"fit_popover", {{"height", 400}}, nullptr}, ArgCase{"fit_popover", {{"height", 412.5}}, nullptr},
        ArgCase{"set_tray_state", json::object(),
                "invalid args `label` for command `set_tray_state`: missing field `label`"},
        ArgCase{"set_tray_state", {{"label", 3}},
                "invalid args `label` for command `set_tray_state`: invalid type: number, expected a string"},
        ArgCase{"set_tray_state", {{"label", nullptr}},
                "invalid args `label` for command `set_tray_state`: invalid type: null, expected a string"},
        ArgCase{"set_preferences", {{"start_at_login", nullptr}},
                "invalid args `start_at_login` for command `set_preferences`: invalid type: null, expected a boolean"},
        ArgCase{"expand", {{"page", 3}},
                "invalid args `page` for command `expand`: invalid type: number, expected a string or null"},
        ArgCase{"expand", {{"page", json::array({"settings"})}},
                "invalid args `page` for command `expand`: invalid type: array, expected a string or null"},
        ArgCase{"expand", {{"page", nullptr}}, nullptr}, ArgCase{"expand", json::object(), nullptr},
        ArgCase{"expand", {{"page", "settings"}}, nullptr},
        ArgCase{"expand", nullptr, nullptr}, ArgCase{"collapse", json::object(), nullptr},
        ArgCase{"collapse", json::array({1}),
                "invalid args `args` for command `collapse`: invalid type: array, expected an object"},
        // arguments a command does not read are left alone
        ArgCase{"collapse", {{"page", 3}}, nullptr},
        ArgCase{"launch_missiles", json::object(), "unknown command `launch_missiles`"},
        // the arguments are looked at before the name
        ArgCase{"launch_missiles", "now",
                "invalid args `args` for command `launch_missiles`: invalid type: string, expected an object"}));

TEST_F(AppTest, QuitEndsWithStatusZero) {
  start();
  EXPECT_TRUE(app.command("quit", json::object()).ok);
  // There is no drain before this check: the status has to be set by the time `command` returns.
  EXPECT_EQ(fake.quit_status, 0);
}

// `height` is what the page asks for and `stored` is what must remain after clamping and rounding.
struct FitCase {
  double height;
  double stored;
};

class FitPopover : public AppTest, public testing::WithParamInterface<FitCase> {};

TEST_P(FitPopover, ClampsAndRoundsHalfAwayFromZero) {
  start();
  ASSERT_TRUE(app.command("fit_popover", {{"height", GetParam().height}}).ok);
  fake.drain();
  // The stored height and the window's frame are both checked, because the first is kept even when
  // the window is not resized, as the morph test below shows.
  EXPECT_EQ(app.shell().popover_height.get(), GetParam().stored);
  EXPECT_EQ(fake.window(WindowLabel::popover).frame->height, GetParam().stored);
}

// The range is 320 to 640, so 200 becomes 320 and 1000 becomes 640. The halves tell the rounding
// rules apart: rounding to even would give 412 for 412.5 and 400 for 400.5, where 413 and 401 are
// expected.
INSTANTIATE_TEST_SUITE_P(Heights, FitPopover,
                         testing::Values(FitCase{200, 320}, FitCase{1000, 640}, FitCase{412.5, 413},
                                         FitCase{412.4, 412}, FitCase{400.5, 401}, FitCase{320, 320}));

TEST_F(AppTest, FitPopoverIgnoresChangesBelowHalfAPoint) {
  start();
  app.command("fit_popover", {{"height", 500}});
  fake.drain();
  // `frames` gains an entry with every `set_frame` call, even one that repeats the same rectangle,
  // so an unchanged count proves that 500.3 caused no resize at all.
  const auto resizes = fake.frames[WindowLabel::popover].size();
  app.command("fit_popover", {{"height", 500.3}});
  fake.drain();
  EXPECT_EQ(fake.frames[WindowLabel::popover].size(), resizes);
  EXPECT_EQ(app.shell().popover_height.get(), 500);
}

TEST_F(AppTest, FitPopoverWithANonFiniteHeightSucceedsAndDoesNothing) {
  start();
  // Infinity and NaN have no JSON spelling, but a `Json` value built in memory holds them as
  // doubles. They therefore pass the number check and have to be dropped later, before any task is
  // queued or the starting height of 560 is touched.
  for (double h : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(app.command("fit_popover", {{"height", h}}).ok);
  }
  EXPECT_EQ(fake.queued(), 0u);
  EXPECT_EQ(app.shell().popover_height.get(), 560);
}

TEST_F(AppTest, FitPopoverKeepsTheTopEdge) {
  start();
  fake.window(WindowLabel::popover).frame = Rect{1500, 34, 360, 560};
  app.command("fit_popover", {{"height", 400}});
  fake.drain();
  // The y of 34 stays and only the height changes, so the bottom edge moves from 594 up to 434.
  EXPECT_EQ(fake.window(WindowLabel::popover).frame, (Rect{1500, 34, 360, 400}));
}

TEST_F(AppTest, FitPopoverDuringAMorphStoresTheHeightOnly) {
  start();
  // Setting `busy` by hand puts the shell in the state of a running morph without starting workers
  // or moving the clock.
  app.shell().busy.set(true);
  const auto before = fake.window(WindowLabel::popover).frame;
  app.command("fit_popover", {{"height", 400}});
  fake.drain();
  EXPECT_EQ(app.shell().popover_height.get(), 400);
  EXPECT_EQ(fake.window(WindowLabel::popover).frame, before);
}

TEST_F(AppTest, CommandsAnswerAtOnceAndLeaveWindowWorkToTheMainThread) {
  start();
  // Starting the app logs the creation of its windows, so the log is cleared to leave only what
  // the two commands might add.
  fake.log.clear();
  EXPECT_TRUE(app.command("expand", {{"page", "settings"}}).ok);
  EXPECT_TRUE(app.command("collapse", json::object()).ok);
  EXPECT_TRUE(fake.log.empty());
  EXPECT_EQ(fake.queued(), 2u);
}

TEST_F(AppTest, ExpandSendsNavigateToTheMainWindowFirstEvenWhenBusy) {
  start();
  // Visibility is set before the command because it decides what `expand` does with the main
  // window: one already in front is only given focus.
  fake.window(WindowLabel::main).visible = true;
  app.command("expand", {{"page", "settings"}});
  fake.drain();
  ASSERT_EQ(event_names(), std::vector<std::string>{"zu-node:navigate"});
  EXPECT_EQ(fake.emitted[0].to, WindowLabel::main);
  EXPECT_EQ(fake.emitted[0].payload, "settings");
  // the main window was frontmost: it is only focused
  EXPECT_TRUE(fake.window(WindowLabel::main).focused);

  // While busy, the page name is still sent, but an `expand` without a page sends nothing. The two
  // calls therefore raise the count from one to two, with "logs" last.
  app.shell().busy.set(true);
  app.command("expand", {{"page", "logs"}});
  app.command("expand", json::object());
  fake.drain();
  EXPECT_EQ(events("zu-node:navigate").size(), 2u);
  EXPECT_EQ(events("zu-node:navigate").back().payload, "logs");
}

// The tooltip changes before `command` returns, so no drain is needed. Characters that look like
// markup must come through unescaped.
TEST_F(AppTest, TrayStateBecomesTheTooltipAsPlainText) {
  start();
  EXPECT_EQ(fake.tooltip, "ZU Rozi");
  app.command("set_tray_state", {{"label", "Earning"}});
  EXPECT_EQ(fake.tooltip, "ZU Rozi: Earning");
  app.command("set_tray_state", {{"label", "<b>Disk</b> & full"}});
  EXPECT_EQ(fake.tooltip, "ZU Rozi: <b>Disk</b> & full");
}

// The node model kept by the shell: written whole and flushed at every change, handed to
// pages that load from then on.
class KeptState : public testing::Test {
 protected:
  // The process id and test name keep parallel runs apart, and the first `remove_all` clears what
  // an interrupted run with the same id may have left.
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("zu-state-" + std::to_string(::getpid()) + "-" +
                                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1}};
  }
  // Workers and queued tasks are run to the end here, while the app they may use still exists; the
  // members are destroyed only afterwards.
  void TearDown() override {
    fake.finish();
    std::filesystem::remove_all(folder);
  }
  // Each call replaces the previous `App`, so a reference returned earlier must not be used again.
  // The fake stays, and its windows, events and startup script carry over to the next app.
  App& app_with(const std::filesystem::path& path) {
    app = std::make_unique<App>(fake, AppConfig{"zu://app", wallet, {}, {}, path.string()});
    std::string error;
    EXPECT_TRUE(app->setup({}, &error)) << error;
    return *app;
  }

  // `app` is declared after `fake` so that it is destroyed first, since it works through that
  // platform.
  std::filesystem::path folder;
  FakePlatform fake;
  std::unique_ptr<App> app;
};

TEST_F(KeptState, EachChangeIsWrittenAndHandedToPagesThatLoadLater) {
  // Neither folder on this path exists yet, so storing the state has to create them.
  const auto path = folder / "zu-rozi" / "state.json";
  App& shell = app_with(path);
  const std::string desktop =
      R"(window.__ZU_SHELL_DESKTOP__={"hostName":"test-host","highContrast":false,"fromBuildFolder":false};)";
  EXPECT_EQ(fake.startup_script, "window.__ZU_SHELL_STATE__=null;" + desktop);
  const std::string record = R"({"phase":"paused","note":"é </script>"})";
  EXPECT_TRUE(shell.command("store_state", {{"text", record}}).ok);
  EXPECT_EQ(read_state_file(path.string()), record);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".new"));
  EXPECT_EQ(fake.startup_script,
            "window.__ZU_SHELL_STATE__=\"{\\\"phase\\\":\\\"paused\\\",\\\"note\\\":\\\"\\u00e9 </script>\\\"}\";" +
                desktop);
  // the next start hands the same text to its pages
  App& next = app_with(path);
  (void)next;
  EXPECT_NE(fake.startup_script.find("paused"), std::string::npos);
}

// Pages hear the desktop's choices at load and again when they change, once per change.
TEST_F(KeptState, DesktopChangesReachPagesOnceAndLaterLoads) {
  App& shell = app_with(folder / "zu-rozi" / "state.json");
  EXPECT_TRUE(shell.command("store_state", {{"text", "{\"phase\":\"paused\"}"}}).ok);
  // Counts over everything emitted so far, so the later checks expect running totals.
  const auto changes = [&] {
    return std::ranges::count_if(fake.emitted, [](const auto& e) { return e.event == "zu-node:desktop"; });
  };
  shell.on_desktop_changed();  // a theme change that alters none of the facts
  EXPECT_EQ(changes(), 0);
  fake.facts = {"Work Station é", true};
  shell.on_desktop_changed();
  ASSERT_EQ(changes(), 1);
  // The fake parses the payload back from the script, so é is compared as a plain character here
  // but in its escaped form in the startup script below.
  EXPECT_EQ(fake.emitted.back().payload,
            (Json{{"hostName", "Work Station é"}, {"highContrast", true}, {"fromBuildFolder", false}}));
  EXPECT_FALSE(fake.emitted.back().to.has_value());
  // a page that loads later starts with both the kept state and the new facts
  EXPECT_NE(fake.startup_script.find("paused"), std::string::npos);
  EXPECT_NE(fake.startup_script.find(R"("hostName":"Work Station \u00e9","highContrast":true)"), std::string::npos);
  // The facts are the same as in the last call, so the total stays at one: changes are judged
  // against what was last sent, not against the facts at startup.
  shell.on_desktop_changed();
  EXPECT_EQ(changes(), 1);
}

// A program run from its build folder says so to its pages, which then leave it off the
// login until the user turns it on; an installed one does not.
TEST_F(KeptState, PagesHearWhetherTheProgramRunsFromItsBuildFolder) {
  for (const bool from_build : {false, true}) {
    AutostartPlaces places{(folder / "autostart.desktop").string(), {}, "/somewhere/zu-rozi", from_build};
    app = std::make_unique<App>(fake, AppConfig{"zu://app", wallet, {}, {}, (folder / "state.json").string(), places});
    std::string error;
    ASSERT_TRUE(app->setup({}, &error)) << error;
    const std::string expected = std::string(R"("fromBuildFolder":)") + (from_build ? "true" : "false");
    EXPECT_NE(fake.startup_script.find(expected), std::string::npos) << fake.startup_script;
    // and again with every change the desktop reports
    fake.facts.high_contrast = !fake.facts.high_contrast;
    // Contrast was flipped just before because unchanged facts send no event, and `emitted` would
    // then have no new entry to read.
    app->on_desktop_changed();
    EXPECT_EQ(fake.emitted.back().payload["fromBuildFolder"], from_build);
  }
}

TEST_F(KeptState, ArgumentsAreCheckedAndAFailedWriteIsRefused) {
  App& shell = app_with(folder / "state.json");
  EXPECT_EQ(shell.command("store_state", json::object()).error,
            "invalid args `text` for command `store_state`: missing field `text`");
  EXPECT_EQ(shell.command("store_state", {{"text", 7}}).error,
            "invalid args `text` for command `store_state`: invalid type: number, expected a string");
  // One byte over the limit: 1 << 20 is 1,048,576.
  EXPECT_EQ(shell.command("store_state", {{"text", std::string((1 << 20) + 1, 'x')}}).error,
            "invalid args `text` for command `store_state`: longer than 1 MiB");
  // a folder where the file should be: nothing is replaced, and the page is told
  std::filesystem::create_directories(folder / "blocked" / "state.json");
  // Setup has to succeed even with a directory at the state path; only the later write is refused.
  // `shell` is no longer valid from here on.
  App& blocked = app_with(folder / "blocked" / "state.json");
  const std::string before = fake.startup_script;
  const Reply refused = blocked.command("store_state", {{"text", "{}"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.error.starts_with("could not keep the state: cannot replace")) << refused.error;
  // Refused text must not reach pages either, so the script still has what setup gave it.
  EXPECT_EQ(fake.startup_script, before);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "blocked" / "state.json"));
}

}  // namespace
}  // namespace zu::test
