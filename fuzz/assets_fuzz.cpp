// Request paths against the embedded interface: every answer is a file of the embedded set,
// found by the lookup's own rules, or a 404.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.hpp"
#include "lib/assets.hpp"

namespace {

using zu::fuzz::check;


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  const auto assets = zu::embedded_assets();
  const zu::EmbeddedAsset* found = zu::resolve_asset(assets, request);
  check(found != nullptr, "the fallback page is always there");
  check(found >= assets.data() && found < assets.data() + assets.size(), "an answer outside the embedded set");

  // The answer is the path itself, its .html or index page, or the fallback.
  std::string_view path = request.substr(0, request.find_first_of("?#"));
  if (path.empty() || path.front() != '/') path = "/";
  std::string_view trimmed = path;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  const std::string_view answer = found->path;
  check(answer == path || answer == std::string(trimmed) + ".html" || answer == std::string(trimmed) + "/index.html" ||
            answer == "/index.html",
        "an answer the lookup rules do not give");
  check(answer.find("..") == std::string_view::npos && answer.find("//") == std::string_view::npos,
        "an odd path in the embedded set");

  // Serving: whole files only, always with the page policy.
  if (size < 512) {
    const zu::Response response = zu::serve(assets, request);
    check(response.status == 200, "an embedded file failed to decompress");
    check(response.body.size() == found->size, "a body of the wrong size");
    check(!response.headers.empty() && response.headers.front().first == "Content-Security-Policy",
          "a response without the page policy");
  }
  return 0;
}
