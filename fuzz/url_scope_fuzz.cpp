// The open-URL scope check: no crash on any text, and never an address off the wallet's
// origin. The first line of an input is tried against the wallet's address; an input with a
// second line is also tried as address (second line) against scope (first line).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "check.hpp"
#include "lib/url_scope.hpp"

namespace {

using zu::fuzz::check;


bool equal_fold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  const std::string_view first = input.substr(0, newline);

  constexpr std::string_view wallet = "https://wallet.zevoru.example";
  if (zu::url_in_scope(first, wallet)) {
    // accepted: the wallet's origin (default port at most spelled out), then nothing or a path
    check(first.size() >= wallet.size() && equal_fold(first.substr(0, wallet.size()), wallet), "another origin");
    std::string_view rest = first.substr(wallet.size());
    if (rest.starts_with(":443")) rest.remove_prefix(4);
    check(rest.empty() || rest.front() == '/', "an address that is not below the wallet");
    for (char c : first) check(static_cast<unsigned char>(c) > 0x20 && c != '\\', "a space or backslash let through");
  }
  if (newline != std::string_view::npos) (void)zu::url_in_scope(input.substr(newline + 1), first);
  return 0;
}
