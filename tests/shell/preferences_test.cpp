// The preferences the shell carries out: the autostart entry, closing the main window,
// and the daily earnings summary on the virtual clock.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app_fixture.hpp"
#include "lib/autostart.hpp"
#include "lib/daily_summary.hpp"
#include "lib/state_file.hpp"

namespace zu::test {
namespace {

using json = Json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs a test in a time zone given as a POSIX rule, and puts the old one back after.
class InZone {
 public:
  // TZ belongs to the whole process, so the object must outlive each call that reads local time.
  // tzset makes the C library take up the new rule.
  explicit InZone(const char* zone) {
    // The value is copied into a string because the setenv that follows may overwrite or free the
    // storage getenv points to.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // A variable that was unset is removed again instead of being set to an empty string, since an
  // empty TZ is still a setting. The second tzset is needed so that later local times follow the
  // restored value.
  ~InZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Empty when TZ was not set at construction; a TZ that was set but blank is held as an empty
  // string.
  std::optional<std::string> old_;
};

// 5 h 30 min east of UTC, without daylight saving: a local day that is not UTC's.
constexpr const char* india = "IST-5:30";

// An instant given in that zone's local time.
WallClock::time_point local(std::chrono::year_month_day day, std::chrono::hours h, std::chrono::minutes m = 0min) {
  // Plain arithmetic that does not read TZ, so it also works while the parameter lists are built,
  // before any InZone exists. 20:00 on 12 October becomes 14:30 UTC; 00:30 on 13 October becomes
  // 19:00 UTC on the 12th. It holds only for a zone with a fixed offset.
  return std::chrono::sys_days{day} + h + m - 5h - 30min;
}

constexpr auto oct12 = std::chrono::year{2026} / std::chrono::October / 12;
constexpr auto oct13 = std::chrono::year{2026} / std::chrono::October / 13;

// ---- the schedule alone

struct PlanCase {
  // Becomes part of the test's name, so two cases must still differ after their spaces and commas
  // have turned into underscores.
  const char* name;
  WallClock::time_point now;
  // The local day of the last summary sent, as year-month-day; an empty string stands for none
  // sent yet.
  const char* last_day;
  bool on;
  bool due;
  // The expected wait before the next look. With the switch off it is nullopt: there is nothing to
  // wait for.
  std::optional<std::chrono::milliseconds> recheck;
};

class SummarySchedule : public testing::TestWithParam<PlanCase> {};

TEST_P(SummarySchedule, IsDueOnceADayFromEightInTheEvening) {
  // Must come before plan_summary, which works out the day and the hour from the process's time
  // zone.
  InZone zone(india);
  const auto& c = GetParam();
  const SummaryPlan plan = plan_summary(c.now, c.last_day, c.on);
  EXPECT_EQ(plan.due, c.due);
  // Both sides are optional, so a missing wait matches only a missing wait. The cases may give
  // minutes or seconds, as 1min converts to 60,000 ms and 90s to 90,000 ms.
  EXPECT_EQ(plan.recheck, c.recheck);
}

// Close to eight the wait is exactly what is left: 60 s from 19:59, 90 s from 19:58:30. Further
// away it is summary_recheck, as at 08:00, when eight in the evening is still 12 hours off. From
// eight on it is summary_recheck too, whether the day is due or already sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummarySchedule,
    testing::Values(
        PlanCase{"a minute before eight", local(oct12, 19h, 59min), "", true, false, 1min},
        PlanCase{"ninety seconds before eight", local(oct12, 19h, 58min) + 30s, "2026-10-11", true, false, 90s},
        PlanCase{"at eight", local(oct12, 20h), "2026-10-11", true, true, summary_recheck},
        PlanCase{"later that evening, not sent yet", local(oct12, 23h, 30min), "2026-10-11", true, true,
                 summary_recheck},
        PlanCase{"later that evening, sent", local(oct12, 23h, 30min), "2026-10-12", true, false, summary_recheck},
        PlanCase{"the next morning", local(oct13, 8h), "2026-10-12", true, false, summary_recheck},
        PlanCase{"after midnight, before eight, never sent", local(oct13, 0h, 30min), "", true, false,
                 summary_recheck},
        PlanCase{"off at eight", local(oct12, 20h), "", false, false, std::nullopt}),
    [](const auto& info) {
      // GoogleTest takes no spaces or punctuation in a parameter name, so "at eight" becomes
      // "at_eight". The cast to unsigned char is needed because isalnum is undefined for negative
      // values.
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(LocalTime, TheDayAndTheHourAreTheZonesOwn) {
  {
    // The braces end this zone's life before the next one is set, so each block starts from the
    // process's own TZ.
    InZone zone(india);
    // 20:00 UTC is already the next day there
    EXPECT_EQ(local_day(std::chrono::sys_days{oct12} + 20h), "2026-10-13");
    // The instant is 01:30 on the 13th in local time, so the evening looked for is the 13th's:
    // 20:00 less 5 h 30 min is 14:30 UTC. Taking the day from UTC would give the evening before.
    EXPECT_EQ(local_hour_of_day(std::chrono::sys_days{oct12} + 20h, 20), std::chrono::sys_days{oct13} + 14h + 30min);
  }
  {
    // central Europe: eight in the evening is 19:00 UTC in winter time, 18:00 in summer
    // time, also on the days the clocks change
    InZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // The last Sundays of October and March 2026, the days on which the rule above changes the
    // clocks.
    const auto oct25 = std::chrono::sys_days{std::chrono::year{2026} / std::chrono::October / 25};
    const auto mar29 = std::chrono::sys_days{std::chrono::year{2026} / std::chrono::March / 29};
    // Noon UTC is after the change back, so the offset is one hour and 20:00 is 19:00 UTC.
    EXPECT_EQ(local_hour_of_day(oct25 + 12h, 20), oct25 + 19h);
    EXPECT_EQ(local_hour_of_day(mar29 + 12h, 20), mar29 + 18h);
    // Noon UTC on the 24th, the last day in summer time: with two hours' offset, 20:00 is 18:00
    // UTC on that same day.
    EXPECT_EQ(local_hour_of_day(oct25 - 12h, 20), oct25 - 24h + 18h);
    // on the 25-hour day the next summary is still the next evening's
    const auto plan = plan_summary(oct25 + 19h + 1min, "2026-10-25", true);
    // The instant is 20:01 local time, past eight, but the 25th is already recorded as sent, and
    // the extra hour must not make it due again.
    EXPECT_FALSE(plan.due);
  }
}

// ---- the autostart entry

TEST(AutostartEntry, StartsThisProgramInTheTray) {
  // The whole text is compared, so a change to any key, or to their order, shows up here.
  EXPECT_EQ(autostart_entry("/usr/local/bin/zu-rozi", false),
            "[Desktop Entry]\nType=Application\nName=ZU Rozi\nComment=Starts the node monitor in the tray at login\n"
            "Exec=/usr/local/bin/zu-rozi --hidden\nIcon=io.zu.Rozi\nTerminal=false\nNoDisplay=true\n"
            "X-GNOME-Autostart-enabled=true\n");
  // The second argument adds the Hidden key at the end. Under the desktop entry rules such a user
  // entry counts as deleted, which is how it masks a system-wide entry of the same file name.
  const std::string hidden = autostart_entry("/usr/local/bin/zu-rozi", true);
  EXPECT_TRUE(hidden.ends_with("NoDisplay=true\nHidden=true\n")) << hidden;
}

struct ExecCase {
  const char* path;
  const char* argument;
};

class ExecArgument : public testing::TestWithParam<ExecCase> {};

// Two layers apply when a path needs quotes: the quoting puts a backslash before a special
// character, and the escaping of string values then doubles each backslash.
TEST_P(ExecArgument, IsQuotedAndEscapedAsTheFormatAsks) { EXPECT_EQ(exec_argument(GetParam().path), GetParam().argument); }

// Read through the C++ escapes: a dollar sign, a quote or a backtick ends up behind two
// backslashes in the file, and one backslash becomes four. A percent sign is doubled, because a
// single one starts a field code, and that alone brings no quotes. Letters outside ASCII pass
// unchanged.
INSTANTIATE_TEST_SUITE_P(Paths, ExecArgument,
                         testing::Values(ExecCase{"/usr/bin/zu-rozi", "/usr/bin/zu-rozi"},
                                         ExecCase{"/opt/Zu Apps/zu-rozi", "\"/opt/Zu Apps/zu-rozi\""},
                                         ExecCase{"/home/a/100%/zu-rozi", "/home/a/100%%/zu-rozi"},
                                         ExecCase{"/x/$HOME/zu", "\"/x/\\\\$HOME/zu\""},
                                         ExecCase{"/x/a\"b/zu", "\"/x/a\\\\\"b/zu\""},
                                         ExecCase{"/x/a\\b/zu", "\"/x/a\\\\\\\\b/zu\""},
                                         ExecCase{"/x/`id`/zu", "\"/x/\\\\`id\\\\`/zu\""},
                                         ExecCase{"/x/é/zu", "/x/é/zu"}));

// ---- the app over a fake desktop, with its files in a folder of its own

class Prefs : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs side by side out of each other's files;
    // whatever an earlier run left under the same name is cleared first.
    folder = fs::temp_directory_path() / ("zu-prefs-" + std::to_string(::getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1}};
    // One minute before eight, so that a single pass(1min) reaches the hour. Tests that need
    // another time set it again before start().
    fake.wall_start = local(oct12, 19h, 59min);
  }
  // The app is destroyed after the fake has finished and before its folder goes, so nothing of it
  // is left to write there.
  void TearDown() override {
    fake.finish();
    app.reset();
    fs::remove_all(folder);
  }

  fs::path user_entry() const { return folder / "config/autostart/io.zu.Rozi.desktop"; }
  fs::path system_entry() const { return folder / "xdg/autostart/io.zu.Rozi.desktop"; }
  fs::path summary_file() const { return folder / "state/zu-rozi/daily-summary"; }

  // Calling it again stands for a restart: a new App takes the old one's place, while the folder
  // and the fake stay. The files carry over, and so do the recorded events and notifications,
  // which means counts run on across restarts. Preferences must be handed over again.
  App& start(const std::string& executable = "/opt/Zu Apps/zu-rozi") {
    AppConfig config{"zu://app", wallet, {}, {}};
    // Two system-wide places are given and the first is never created, so the tests with a system
    // entry also show that the search goes on to the second.
    config.autostart = {user_entry().string(), {(folder / "none/autostart/io.zu.Rozi.desktop").string(),
                                                system_entry().string()},
                        executable};
    config.summary_path = summary_file().string();
    app = std::make_unique<App>(fake, std::move(config));
    std::string error;
    EXPECT_TRUE(app->setup({}, &error)) << error;
    fake.drain();
    return *app;
  }

  // Hands over all three switches, as the command requires each of them; a test that changes one
  // must repeat the other two.
  Reply prefs(bool login, bool keep, bool notify) {
    return app->command("set_preferences",
                        {{"start_at_login", login}, {"keep_running_when_closed", keep}, {"notify_earnings", notify}});
  }

  // Counts the requests for the day's figure since the test began, restarts included, and checks
  // on the way that each went to the main window without a payload.
  std::size_t asks() const {
    std::size_t n = 0;
    for (const auto& e : fake.emitted)
      if (e.event == "zu-node:daily-summary") {
        EXPECT_EQ(e.to, WindowLabel::main);
        EXPECT_TRUE(e.payload.is_null());
        ++n;
      }
    return n;
  }

  // Moves the clock on a minute at a time, running what falls due.
  void pass(std::chrono::minutes total) {
    // Single steps with a drain after each let work that falls due arm its next timer from that
    // minute, and not from the end of one long jump.
    for (auto gone = 0min; gone < total; gone += 1min) {
      fake.advance(1min);
      fake.drain();
    }
  }

  // Declared first, so the zone is in force before SetUp computes anything and is restored after
  // the other members are gone.
  InZone zone{india};
  fs::path folder;
  FakePlatform fake;
  // Declared after the fake, so that it is destroyed before the platform it was built over.
  std::unique_ptr<App> app;
};

TEST_F(Prefs, TheSummaryGoesOutAtEightOnceADayAndAClickOpensEarnings) {
  start();
  ASSERT_TRUE(prefs(true, true, true).ok);
  EXPECT_EQ(asks(), 0u);
  pass(1min);
  // Reaching eight only sends the page a request; the notification follows when the page answers
  // with the daily_summary command.
  ASSERT_EQ(asks(), 1u);
  EXPECT_TRUE(fake.notifications.empty());  // nothing until the page gives the day's figure

  ASSERT_TRUE(app->command("daily_summary", {{"amount", "1,234.5678"}}).ok);
  ASSERT_EQ(fake.notifications.size(), 1u);
  EXPECT_EQ(fake.notifications[0].title, "ZU Rozi");
  EXPECT_EQ(fake.notifications[0].body, "Earned 1,234.5678 ZU today");
  // The day is on disk once the summary has gone out, and it is the local day. This is what a
  // restart goes by.
  EXPECT_EQ(read_state_file(summary_file().string()), "2026-10-12\n");
  // a second answer, or one nobody asked for, sends nothing
  EXPECT_TRUE(app->command("daily_summary", {{"amount", "3.0000"}}).ok);
  // Runs from 20:00 to midnight, so every look in those four hours finds the day done or the new
  // day not yet at eight.
  pass(4h);
  EXPECT_EQ(asks(), 1u);
  EXPECT_EQ(fake.notifications.size(), 1u);

  app->on_notification("earnings");
  fake.drain();
  EXPECT_EQ(fake.emitted.back().event, "zu-node:navigate");
  EXPECT_EQ(fake.emitted.back().payload, "earnings");
  EXPECT_TRUE(fake.window(WindowLabel::main).visible);

  // the next evening, once more
  pass(20h);
  // Another 20 hours from midnight end at exactly 20:00 on the 13th, the first moment at which
  // that day is due.
  EXPECT_EQ(asks(), 2u);
  ASSERT_TRUE(app->command("daily_summary", {{"amount", "2.0000"}}).ok);
  EXPECT_EQ(fake.notifications.size(), 2u);
  EXPECT_EQ(read_state_file(summary_file().string()), "2026-10-13\n");
}

TEST_F(Prefs, ANightNotRunningAtEightGetsItsSummaryAtTheNextStartThatDayOnly) {
  write_state_file(summary_file().string(), "2026-10-11\n", nullptr);
  fake.wall_start = local(oct12, 21h, 30min);
  start();
  ASSERT_TRUE(prefs(true, true, true).ok);
  // At 21:30 the hour has passed and the file still names the day before, so applying the
  // preferences asks at once, without the clock moving.
  ASSERT_EQ(asks(), 1u);
  ASSERT_TRUE(app->command("daily_summary", {{"amount", "3.4182"}}).ok);
  EXPECT_EQ(fake.notifications.size(), 1u);

  // a restart later that evening: the day is already done
  start();
  ASSERT_TRUE(prefs(true, true, true).ok);
  pass(30min);
  // The one request is the first app's, still in the fake's list. The second app read the 12th
  // from the file and made none of its own.
  EXPECT_EQ(asks(), 1u);
  EXPECT_TRUE(app->command("daily_summary", {{"amount", "3.4182"}}).ok);
  EXPECT_EQ(fake.notifications.size(), 1u);
}

TEST_F(Prefs, OffSendsNothingAndLooksNoMore) {
  start();
  ASSERT_TRUE(prefs(true, true, false).ok);
  // From 19:59 to 21:59, past the hour at which a summary would have been due.
  pass(2h);
  EXPECT_EQ(asks(), 0u);
  // With the switch off no timer may stay behind, as it would wake the app for nothing.
  EXPECT_EQ(fake.timers(), 0u);
  EXPECT_TRUE(app->command("daily_summary", {{"amount", "3.4182"}}).ok);
  EXPECT_TRUE(fake.notifications.empty());

  // turned on after eight, the day's summary is asked for at once; turned off before the
  // answer, it does not go out
  ASSERT_TRUE(prefs(true, true, true).ok);
  EXPECT_EQ(asks(), 1u);
  ASSERT_TRUE(prefs(true, true, false).ok);
  // An answer that comes too late is still a valid command, so the reply is ok although nothing is
  // sent.
  EXPECT_TRUE(app->command("daily_summary", {{"amount", "3.4182"}}).ok);
  EXPECT_TRUE(fake.notifications.empty());
  // No day is recorded, because none was sent; switched on again that evening, the summary could
  // still be asked for.
  EXPECT_FALSE(fs::exists(summary_file()));
}

TEST_F(Prefs, OtherChangesDoNotMoveTheSchedule) {
  start();
  ASSERT_TRUE(prefs(true, true, true).ok);
  const auto timers = fake.timers();
  ASSERT_TRUE(prefs(false, false, true).ok);
  ASSERT_TRUE(prefs(true, true, true).ok);
  // An equal count shows that the calls above did not put a second timer beside the first, which
  // could ask twice at eight.
  EXPECT_EQ(fake.timers(), timers);
  pass(1min);
  EXPECT_EQ(asks(), 1u);
}

TEST_F(Prefs, TheAutostartEntryFollowsTheSwitch) {
  start();
  EXPECT_FALSE(fs::exists(user_entry()));  // nothing before the page says
  ASSERT_TRUE(prefs(true, true, false).ok);
  EXPECT_EQ(read_state_file(user_entry().string()), autostart_entry("/opt/Zu Apps/zu-rozi", false));
  EXPECT_NE(read_state_file(user_entry().string())->find("Exec=\"/opt/Zu Apps/zu-rozi\" --hidden\n"),
            std::string::npos);

  // an entry that is right is left alone
  struct stat before {};
  // The inode tells whether the file was replaced: a rewrite with the same text through a new file
  // would pass a comparison of contents but not this one.
  ASSERT_EQ(::stat(user_entry().c_str(), &before), 0);
  ASSERT_TRUE(prefs(true, false, true).ok);
  struct stat after {};
  ASSERT_EQ(::stat(user_entry().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);

  ASSERT_TRUE(prefs(false, true, false).ok);
  EXPECT_FALSE(fs::exists(user_entry()));
  ASSERT_TRUE(prefs(false, true, false).ok);  // already gone

  // with a system-wide entry, off is a user entry that hides it
  ASSERT_TRUE(write_state_file(system_entry().string(), autostart_entry("zu-rozi", false), nullptr));
  // The same switches as in the call before, yet a file appears: the entry is compared with what
  // is on disk at each apply, not only when the switch changes.
  ASSERT_TRUE(prefs(false, true, false).ok);
  EXPECT_EQ(read_state_file(user_entry().string()), autostart_entry("/opt/Zu Apps/zu-rozi", true));
  ASSERT_TRUE(prefs(true, true, false).ok);
  EXPECT_EQ(read_state_file(user_entry().string()), autostart_entry("/opt/Zu Apps/zu-rozi", false));
  // No temporary file may be left beside the entry after all these writes.
  EXPECT_FALSE(fs::exists(user_entry().string() + ".new"));
}

TEST_F(Prefs, AStartReconcilesTheEntryWithTheProgramThatRuns) {
  start("/old/place/zu-rozi");
  ASSERT_TRUE(prefs(true, true, false).ok);
  // moved, and a system entry installed since
  start("/new/place/zu-rozi");
  // The switch is on as before, but the Exec line on disk names the old path, so the entry is
  // written anew.
  ASSERT_TRUE(prefs(true, true, false).ok);
  EXPECT_EQ(read_state_file(user_entry().string()), autostart_entry("/new/place/zu-rozi", false));
  ASSERT_TRUE(write_state_file(system_entry().string(), autostart_entry("zu-rozi", false), nullptr));
  // With a system entry present, off leaves a hiding user entry; the next start has to deal with
  // that file.
  ASSERT_TRUE(prefs(false, true, false).ok);
  start("/new/place/zu-rozi");
  fs::remove(system_entry());
  ASSERT_TRUE(prefs(false, true, false).ok);  // the system entry was removed: nothing left to hide
  EXPECT_FALSE(fs::exists(user_entry()));
}

TEST_F(Prefs, AnEntryThatCannotBeWrittenIsRefusedAndTheRestStillApplies) {
  fs::create_directories(folder / "config");
  // A regular file where the folder belongs makes the write fail even for root, which a folder
  // without write permission would not.
  ASSERT_TRUE(write_state_file((folder / "config/autostart").string(), "a file, not a folder", nullptr));
  start();
  const Reply reply = prefs(true, false, false);
  EXPECT_FALSE(reply.ok);
  // Only the beginning is compared, since the rest names a path that differs from run to run.
  EXPECT_TRUE(reply.error.starts_with("could not change the autostart entry: cannot create ")) << reply.error;
  app->on_close_requested(WindowLabel::main);
  // Quitting shows that keep_running_when_closed=off took effect in the same call whose reply was
  // an error.
  EXPECT_EQ(fake.quit_status, 0);
}

TEST_F(Prefs, ClosingTheMainWindowQuitsOnlyWhenTheAppIsNotKeptRunning) {
  start();
  fake.window(WindowLabel::main).visible = true;
  app->on_close_requested(WindowLabel::main);  // before the page has said: kept running
  // The window's state is read after finish(), once the hiding has run to its end.
  fake.finish();
  EXPECT_FALSE(fake.quit_status);
  EXPECT_FALSE(fake.window(WindowLabel::main).visible);

  ASSERT_TRUE(prefs(true, true, false).ok);
  fake.window(WindowLabel::main).visible = true;
  app->on_close_requested(WindowLabel::main);
  fake.finish();
  EXPECT_FALSE(fake.quit_status);

  ASSERT_TRUE(prefs(true, false, false).ok);
  // Only the main window's closing ends the program; the popover's does not, even with
  // keep_running_when_closed off.
  app->on_close_requested(WindowLabel::popover);
  EXPECT_FALSE(fake.quit_status);
  app->on_close_requested(WindowLabel::main);
  EXPECT_EQ(fake.quit_status, 0);
}

TEST_F(Prefs, HidePopoverHidesAShownPopoverButNotInTheMiddleOfAMorph) {
  start();
  fake.window(WindowLabel::popover).visible = true;
  // Stands for a morph under way. While it is set the command still answers ok, but the popover
  // stays.
  app->shell().busy.set(true);
  ASSERT_TRUE(app->command("hide_popover", json::object()).ok);
  fake.drain();
  EXPECT_TRUE(fake.window(WindowLabel::popover).visible);
  app->shell().busy.set(false);
  ASSERT_TRUE(app->command("hide_popover", json::object()).ok);
  EXPECT_TRUE(fake.window(WindowLabel::popover).visible);  // on the main thread, not at once
  fake.drain();
  EXPECT_FALSE(fake.window(WindowLabel::popover).visible);
}

TEST_F(Prefs, AClickOnAnythingElseDoesNothing) {
  start();
  app->on_notification("payments");
  fake.drain();
  // No preferences were handed over, so not even a summary request may be in the list: an unknown
  // target neither navigates nor emits anything else.
  EXPECT_TRUE(fake.emitted.empty());
}

// What the core notes as it applies the preferences the page hands over: the switches that
// changed, once everything they ask for has taken place.
struct NoteStep {
  bool login, keep, notify;
  const char* note;
};
struct NoteCase {
  const char* name;
  bool entry_blocked;  // the autostart folder is a file: the entry cannot be written
  std::vector<NoteStep> steps;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one Prefs already has.
class PrefNotes : public Prefs, public testing::WithParamInterface<NoteCase> {};

TEST_P(PrefNotes, EachApplyIsNotedOnceItHasTakenPlace) {
  const auto& c = GetParam();
  fake.wall_start = local(oct12, 21h, 30min);  // after eight: a summary switched on is asked for at once
  if (c.entry_blocked) {
    fs::create_directories(folder / "config");
    ASSERT_TRUE(write_state_file((folder / "config/autostart").string(), "a file, not a folder", nullptr));
  }
  start();
  EXPECT_TRUE(fake.notes.empty()) << "nothing before the page hands its preferences over";
  struct Seen {
    bool entry;
    std::size_t asks;
  };
  std::vector<Seen> seen;
  // Takes a snapshot at the moment of the note. Looking only after the command had returned could
  // not tell whether the entry and the request came before the note or after it.
  fake.on_note = [&](const std::string&) { seen.push_back({fs::exists(user_entry()), asks()}); };
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const auto& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1));
    EXPECT_EQ(prefs(step.login, step.keep, step.notify).ok, !c.entry_blocked);
    // Stops the test here if the note is missing, as the lines below read the last element of both
    // lists.
    ASSERT_EQ(fake.notes.size(), i + 1) << "one note for each apply";
    EXPECT_EQ(fake.notes.back(), step.note);
    // when it is noted, the entry is as the switch asks and the summary has been decided
    if (!c.entry_blocked) EXPECT_EQ(seen.back().entry, step.login);
    // Had the request gone out after the note, the snapshot would hold one less than the count
    // now.
    EXPECT_EQ(seen.back().asks, asks());
  }
}

// Each note is relative to the step before: going from off, on, on to on, on, on names
// start_at_login alone. In the blocked case the second step changes no switch, yet the write is
// tried again and its failure noted again.
INSTANTIATE_TEST_SUITE_P(
    Changes, PrefNotes,
    testing::Values(
        NoteCase{"TheFirstNamesEverySwitch",
                 false,
                 {{true, true, false, "preferences start_at_login=on keep_running_when_closed=on notify_earnings=off"}}},
        NoteCase{"LaterOnesOnlyTheChanged",
                 false,
                 {{false, true, true, "preferences start_at_login=off keep_running_when_closed=on notify_earnings=on"},
                  {false, true, true, "preferences unchanged"},
                  {true, true, true, "preferences start_at_login=on"},
                  {true, false, false, "preferences keep_running_when_closed=off notify_earnings=off"},
                  {false, true, true,
                   "preferences start_at_login=off keep_running_when_closed=on notify_earnings=on"}}},
        NoteCase{"AnEntryNotWrittenIsSaid",
                 true,
                 {{true, false, false,
                   "preferences start_at_login=on keep_running_when_closed=off notify_earnings=off autostart=failed"},
                  {true, false, false, "preferences unchanged autostart=failed"}}}),
    [](const testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

struct PrefArgCase {
  const char* command;
  // Passed as it stands, so a case can leave fields out or give them the wrong type, which prefs()
  // cannot do.
  json args;
  const char* error;
};

class PrefArgs : public Prefs, public testing::WithParamInterface<PrefArgCase> {};

TEST_P(PrefArgs, AreCheckedByTheChannel) {
  start();
  const auto& c = GetParam();
  const Reply reply = app->command(c.command, c.args);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, c.error);
  // Some cases hold a valid start_at_login=true before the bad field, so this shows that nothing
  // is applied until all the arguments have passed.
  EXPECT_FALSE(fs::exists(user_entry()));
  EXPECT_TRUE(fake.notifications.empty());
}

// The first bad field is the one named: the second case also lacks notify_earnings, but the error
// is about keep_running_when_closed. A string made of a comma and a point alone is no amount, as
// it has no digit, and neither is one of 33 digits.
INSTANTIATE_TEST_SUITE_P(
    Commands, PrefArgs,
    testing::Values(
        PrefArgCase{"set_preferences", json::object(),
                    "invalid args `start_at_login` for command `set_preferences`: missing field `start_at_login`"},
        PrefArgCase{"set_preferences", {{"start_at_login", true}, {"keep_running_when_closed", 1}},
                    "invalid args `keep_running_when_closed` for command `set_preferences`: invalid type: number, "
                    "expected a boolean"},
        PrefArgCase{"set_preferences",
                    {{"start_at_login", true}, {"keep_running_when_closed", true}, {"notify_earnings", "yes"}},
                    "invalid args `notify_earnings` for command `set_preferences`: invalid type: string, expected a "
                    "boolean"},
        PrefArgCase{"daily_summary", json::object(),
                    "invalid args `amount` for command `daily_summary`: missing field `amount`"},
        PrefArgCase{"daily_summary", {{"amount", 3.4}},
                    "invalid args `amount` for command `daily_summary`: invalid type: number, expected a string"},
        PrefArgCase{"daily_summary", {{"amount", ""}},
                    "invalid args `amount` for command `daily_summary`: not an amount"},
        PrefArgCase{"daily_summary", {{"amount", "3 ZU <b>now</b>"}},
                    "invalid args `amount` for command `daily_summary`: not an amount"},
        PrefArgCase{"daily_summary", {{"amount", ",."}},
                    "invalid args `amount` for command `daily_summary`: not an amount"},
        PrefArgCase{"daily_summary", {{"amount", std::string(33, '1')}},
                    "invalid args `amount` for command `daily_summary`: not an amount"}));

}  // namespace
}  // namespace zu::test
