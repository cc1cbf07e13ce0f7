// Page messages and commands with arbitrary text and JSON arguments, against the core over
// the fake desktop. The first byte picks the way in: a whole page message as the relay would
// pass it, or one command by name with the rest of the input as its arguments.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fake_platform.hpp"
#include "check.hpp"
#include "lib/app.hpp"

namespace {

using zu::fuzz::check;

constexpr const char* origin = "zu://app";
constexpr const char* wallet = "https://wallet.zevoru.example";
constexpr std::string_view commands[] = {"expand", "collapse", "quit", "fit_popover", "set_tray_state", "bogus"};

// What the scope check must keep to, read independently of it: https on the wallet's host,
// nothing but the origin or a path after it.
bool plainly_in_scope(std::string_view url) {
  const std::string_view head = "https://wallet.zevoru.example";
  if (url.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != head[i]) return false;
  std::string_view rest = url.substr(head.size());
  if (rest.starts_with(":443")) rest.remove_prefix(4);
  return rest.empty() || rest.front() == '/';
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  zu::test::FakePlatform fake;
  fake.monitors = {zu::Monitor{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1}};
  zu::App app{fake, zu::AppConfig{origin, wallet, {}, {}}};
  std::string error;
  check(app.setup({}, &error), "setup");
  fake.drain();

  zu::Reply reply;
  if (data[0] % 2 == 0) {
    reply = app.page_message(input);
  } else {
    const auto name = commands[(data[0] / 2) % std::size(commands)];
    const auto args = zu::Json::parse(input, nullptr, false);
    if (args.is_discarded()) return 0;
    reply = app.command(name, args);
  }
  check(reply.ok == reply.error.empty(), "a reply is either a value or an error");
  fake.finish();

  for (const auto& url : fake.opened) check(plainly_in_scope(url), "an address outside the wallet was opened");
  for (const auto& [label, window] : fake.windows)
    if (window.frame) check(window.frame->width >= 0 && window.frame->height >= 0, "a window with a negative size");
  return 0;
}
