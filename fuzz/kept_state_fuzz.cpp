// The kept state file as the start finds it, against the core over the fake desktop. The
// first byte picks what stands at the file's place: 'F' a FIFO, 'Z' a link to /dev/zero,
// 'D' a folder, 'B' a file of 200 MB that begins with the rest of the input (sparse: its
// size is what counts), anything else a regular file that holds the rest of the input. The start
// must not wait or crash, must hand its pages the text exactly when it is a whole JSON
// object, and must leave the place as it found it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "check.hpp"
#include "fake_platform.hpp"
#include "lib/app.hpp"
#include "lib/bridge.hpp"
#include "lib/state_file.hpp"

namespace {

namespace fs = std::filesystem;
using zu::fuzz::check;

constexpr off_t big_size = 200'000'000;

const fs::path& folder() {
  static const fs::path made = [] {
    std::string pattern = (fs::temp_directory_path() / "zu-fuzz-kept-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "a folder of its own");
    return fs::path(pattern);
  }();
  return made;
}

// Lays the input's case at `path`, without flushing: the fuzzer writes it many times a second.
void lay(const fs::path& path, char kind, std::string_view text) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
  switch (kind) {
    case 'F': check(::mkfifo(path.c_str(), 0600) == 0, "mkfifo"); return;
    case 'Z': fs::create_symlink("/dev/zero", path); return;
    case 'D': fs::create_directory(path); return;
    default: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      check(fd >= 0, "the file made");
      for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        check(n > 0, "the file written");
        done += static_cast<std::size_t>(n);
      }
      if (kind == 'B') check(::ftruncate(fd, big_size) == 0, "the file made large");
      ::close(fd);
    }
  }
}

// What stands at `path`: its kind and its size.
std::pair<mode_t, off_t> kind_at(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {0, -1};
  return {info.st_mode & S_IFMT, S_ISREG(info.st_mode) ? info.st_size : 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char kind = static_cast<char>(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fs::path path = folder() / "state.json";
  lay(path, kind, text);
  const auto before = kind_at(path);

  zu::test::FakePlatform fake;
  fake.monitors = {zu::Monitor{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1}};
  zu::AppConfig config{"zu://app", "https://wallet.zevoru.example", {}, {}};
  config.state_path = path.string();
  zu::App app{fake, std::move(config)};
  std::string error;
  check(app.setup({}, &error), "setup");
  fake.drain();

  const bool regular = kind != 'F' && kind != 'Z' && kind != 'D' && kind != 'B';
  const bool record = regular && zu::is_kept_record(text, nullptr);
  const std::string head = "window.__ZU_SHELL_STATE__=";
  check(fake.startup_script.starts_with(head), "the startup script names the state first");
  const std::string rest = fake.startup_script.substr(head.size());
  if (record) {
    // the very text, as one JSON string, which parses back to an object
    const std::string quoted = zu::Json(std::string(text)).dump(-1, ' ', true);
    check(rest.starts_with(quoted + ";"), "a kept record reaches the pages whole");
    const auto parsed = zu::Json::parse(text, nullptr, false);
    check(!parsed.is_discarded() && parsed.is_object(), "what is kept parses to an object");
  } else {
    check(rest.starts_with("null;"), "anything else leaves the pages on their defaults");
  }
  check(kind_at(path) == before, "the start leaves the place as it found it");
  if (regular) check(zu::read_kept_file(path.string(), nullptr).value_or("") == text, "the file unchanged");
  fake.finish();
  return 0;
}
