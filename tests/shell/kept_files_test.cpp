// What the shell reads back at the start (the node's record, the day of the last summary,
// the autostart entry) when something else stands where the file should be: the start
// neither waits nor swells, says in one line what it passed over and starts on the
// defaults, and the file stays as it is until the next change replaces it.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app_fixture.hpp"
#include "lib/state_file.hpp"
#include "product.hpp"

namespace zu::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void write_raw(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(write_state_file(path.string(), text, nullptr));
}

std::string nested(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  text.append(depth, '}');
  return text;
}

// What stands at the path, as the test left it: its kind and its size.
std::pair<mode_t, off_t> look(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {0, -1};
  return {info.st_mode & S_IFMT, info.st_size};
}

// Keeps a FIFO's reader from waiting for ever: a writer comes after `grace` and hands it
// `text`, so that a reader that blocks fails its case instead of hanging the suite.
class LateWriter {
 public:
  LateWriter(fs::path fifo, std::chrono::milliseconds grace) : thread_([this, fifo, grace] {
      struct stat info {};
      if (::lstat(fifo.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) return;
      const auto until = std::chrono::steady_clock::now() + grace;
      while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
      while (!stop_) {
        // fails (ENXIO) while no reader holds the FIFO open
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          (void)!::write(fd, "{\"late\":1}", 10);
          ::close(fd);
          return;
        }
        std::this_thread::sleep_for(10ms);
      }
    }) {}
  ~LateWriter() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct KeptCase {
  const char* name;
  void (*make)(const fs::path& path);
  // after "ignoring <path>: "; empty: read as it is, nothing said
  const char* reason;
  bool a_record;  // what is read is a record the pages may start from
};

void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.name; }

const KeptCase kept_cases[] = {
    {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file (a FIFO)", false},
    {"link_to_dev_zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
     "not a regular file (a character device)", false},
    {"folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file (a folder)", false},
    {"socket",
     [](const fs::path& p) {
       // a socket file stays after its socket is closed
       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
       ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
       ::close(fd);
     },
     "not a regular file (a socket)", false},
    {"oversize",
     [](const fs::path& p) {
       // 200 MB, as a sparse file: the size is what counts
       const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
       ASSERT_GE(fd, 0);
       ASSERT_EQ(::write(fd, "{\"a\":\"", 6), 6);
       ASSERT_EQ(::ftruncate(fd, 200'000'000), 0);
       ::close(fd);
     },
     "200000000 bytes, more than 4 MiB", false},
    {"just_over_the_limit", [](const fs::path& p) { write_raw(p, std::string(max_kept_size + 1, ' ')); },
     "4194305 bytes, more than 4 MiB", false},
    {"link_to_nothing", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); }, "", false},
    {"missing", [](const fs::path&) {}, "", false},
    {"record", [](const fs::path& p) { write_raw(p, R"({"phase":"paused"})"); }, "", true},
    {"deep_nesting", [](const fs::path& p) { write_raw(p, nested(100'000)); }, "", true},
    {"truncated", [](const fs::path& p) { write_raw(p, R"({"phase":"running","since":17)"); }, "", false},
    {"empty", [](const fs::path& p) { write_raw(p, ""); }, "", false},
    {"array", [](const fs::path& p) { write_raw(p, "[1,2]"); }, "", false},
    {"not_utf8", [](const fs::path& p) { write_raw(p, "{\"phase\":\"\xff\xfe\"}"); }, "", false},
};

class KeptFiles : public testing::TestWithParam<KeptCase> {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("zu-kept-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fake.monitors = {Monitor{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1}};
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

std::string line_for(const fs::path& path, const char* reason) {
  return *reason ? std::string(program) + ": ignoring " + path.string() + ": " + reason + "\n" : "";
}

// The reader every kept file goes through: at once, and only a regular file within the limit.
TEST_P(KeptFiles, AreReadAtOnceAndOnlyWhenRegularAndSmall) {
  const KeptCase& c = GetParam();
  const fs::path path = folder / "kept";
  c.make(path);
  const auto before = look(path);
  LateWriter late(path, 3s);

  const auto started = std::chrono::steady_clock::now();
  std::string why;
  const auto text = read_kept_file(path.string(), &why);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << "the read waited";

  if (*c.reason) {
    EXPECT_FALSE(text.has_value());
    EXPECT_EQ(why, "ignoring " + path.string() + ": " + c.reason);
  } else {
    EXPECT_TRUE(why.empty()) << why;
    EXPECT_EQ(text.has_value(), before.second >= 0 && before.first != S_IFLNK);
  }
  EXPECT_EQ(look(path), before) << "the read changed what stands there";
}

// The node's record: what is passed over is said once and the pages start on the defaults;
// the next change puts a record in its place.
TEST_P(KeptFiles, TheNodesRecordStartsOnTheDefaultsAndTheNextChangeReplacesIt) {
  const KeptCase& c = GetParam();
  const fs::path path = folder / "zu-rozi" / "state.json";
  fs::create_directories(path.parent_path());
  c.make(path);
  const auto before = look(path);
  LateWriter late(path, 3s);

  testing::internal::CaptureStderr();
  const auto started = std::chrono::steady_clock::now();
  app = std::make_unique<App>(fake, AppConfig{"zu://app", wallet, {}, {}, path.string()});
  std::string error;
  const bool built = app->setup({}, &error);
  fake.drain();
  const auto took = std::chrono::steady_clock::now() - started;
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(built) << error;
  EXPECT_LT(took, 2s) << "the start waited";

  const std::string shown = R"(window.__ZU_SHELL_STATE__=)";
  const bool kept = fake.startup_script.rfind(shown + "null;", 0) != 0;
  EXPECT_EQ(kept, c.a_record) << fake.startup_script.substr(0, 200);
  std::string expected = line_for(path, c.reason);
  const bool regular = before.first == S_IFREG;
  if (regular && !c.a_record && !*c.reason) {
    std::string why;
    EXPECT_FALSE(is_kept_record(read_kept_file(path.string(), nullptr).value_or(""), &why));
    expected = std::string(program) + ": ignoring " + path.string() + ": " + why + "; the pages start on their defaults\n";
  }
  EXPECT_EQ(said, expected);
  EXPECT_EQ(look(path), before) << "the start changed what stands there";

  // the next change replaces whatever stood there, but a folder
  const std::string record = R"({"phase":"running"})";
  const Reply stored = app->command("store_state", {{"text", record}});
  if (before.first == S_IFDIR) {
    EXPECT_FALSE(stored.ok);
    EXPECT_TRUE(fs::is_directory(path));
  } else {
    EXPECT_TRUE(stored.ok) << stored.error;
    EXPECT_EQ(look(path).first, S_IFREG);
    EXPECT_EQ(read_kept_file(path.string(), nullptr), record);
  }
}

// The day of the last summary and the autostart entry go through the same reader.
TEST_P(KeptFiles, TheSummaryDayAndTheAutostartEntryDoNotHoldTheStartUp) {
  const KeptCase& c = GetParam();
  AppConfig config{"zu://app", wallet, {}, {}};
  config.summary_path = (folder / "state" / "daily-summary").string();
  config.autostart.user_entry = (folder / "autostart" / "io.zu.Rozi.desktop").string();
  config.autostart.executable = "/usr/bin/zu-rozi";
  for (const auto& p : {config.summary_path, config.autostart.user_entry}) {
    fs::create_directories(fs::path(p).parent_path());
    c.make(p);
  }
  LateWriter late_summary(config.summary_path, 3s);
  LateWriter late_entry(config.autostart.user_entry, 3s);

  testing::internal::CaptureStderr();
  const auto started = std::chrono::steady_clock::now();
  app = std::make_unique<App>(fake, config);
  std::string error;
  const bool built = app->setup({}, &error);
  fake.drain();
  const Reply set = app->command("set_preferences", {{"start_at_login", true},
                                                     {"keep_running_when_closed", true},
                                                     {"notify_earnings", false}});
  const auto took = std::chrono::steady_clock::now() - started;
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(built) << error;
  EXPECT_LT(took, 2s) << "the start waited";

  const bool folder_there = look(config.autostart.user_entry).first == S_IFDIR;
  std::string expected = line_for(config.summary_path, c.reason) + line_for(config.autostart.user_entry, c.reason);
  if (folder_there) {
    EXPECT_FALSE(set.ok);
    expected += std::string(program) + ": " + set.error.substr(set.error.find(": ") + 2) + "\n";
  } else {
    EXPECT_TRUE(set.ok) << set.error;
    EXPECT_EQ(read_kept_file(config.autostart.user_entry, nullptr), autostart_entry("/usr/bin/zu-rozi", false));
  }
  EXPECT_EQ(said, expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeptFiles, testing::ValuesIn(kept_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a kept record must be before a page starts from it.
TEST(KeptRecord, IsOneWholeJsonObject) {
  struct Case {
    std::string text;
    const char* why;  // nullptr: a record
  };
  const Case cases[] = {
      {R"({"phase":"paused"})", nullptr},
      {" \n{}\n", nullptr},
      {nested(100'000), nullptr},
      {"", "empty"},
      {" \n\t", "empty"},
      {"[]", "not a JSON object"},
      {"42", "not a JSON object"},
      {"null", "not a JSON object"},
      {R"("text")", "not a JSON object"},
      {R"({"phase":"running")", "not whole, well-formed JSON"},
      {R"({"phase":"running"} {})", "not whole, well-formed JSON"},
      {R"({"phase":"running"}x)", "not whole, well-formed JSON"},
      {std::string(R"({"a":")") + "\xc3\x28" + "\"}", "not whole, well-formed JSON"},
      {std::string("{\"a\":1}\0", 8), "not whole, well-formed JSON"},
      {std::string(100'000, '{'), "not whole, well-formed JSON"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(is_kept_record(c.text, &why), c.why == nullptr) << c.text.substr(0, 40);
    EXPECT_EQ(why, c.why ? c.why : "") << c.text.substr(0, 40);
  }
}

}  // namespace
}  // namespace zu::test
