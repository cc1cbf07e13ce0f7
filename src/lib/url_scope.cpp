#include "lib/url_scope.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace zu {
namespace {

struct Parts {
  std::string scheme;
  std::string host;
  std::string port;
  std::string_view rest;  // path, query and fragment
};

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// A deliberately strict reading of an absolute http(s) address. Anything unusual
// (user info, spaces, control characters, backslashes, empty or odd ports) is refused.
std::optional<Parts> parse(std::string_view url) {
  if (url.empty() || url.size() > 4096) return std::nullopt;
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '\\') return std::nullopt;
  }
  const auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view scheme = url.substr(0, colon);
  if (!std::ranges::all_of(scheme, is_scheme_char)) return std::nullopt;
  std::string_view rest = url.substr(colon + 3);
  const auto end = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, end);
  if (authority.empty() || authority.find('@') != std::string_view::npos || authority.find('%') != std::string_view::npos)
    return std::nullopt;
  Parts parts{lower(scheme), {}, {}, end == std::string_view::npos ? std::string_view{} : rest.substr(end)};
  const auto port_colon = authority.rfind(':');
  std::string_view host = authority;
  if (port_colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
    const std::string_view port = authority.substr(port_colon + 1);
    if (port.empty() || port.size() > 5 || !std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    host = authority.substr(0, port_colon);
    parts.port = std::to_string(std::stoi(std::string(port)));
  }
  if (host.empty()) return std::nullopt;
  parts.host = lower(host);
  if (parts.port.empty()) parts.port = parts.scheme == "https" ? "443" : parts.scheme == "http" ? "80" : "";
  return parts;
}

}  // namespace

bool url_in_scope(std::string_view url, std::string_view scope) {
  const auto target = parse(url);
  const auto base = parse(scope);
  if (!target || !base) return false;
  if (target->scheme != "https" && target->scheme != "http") return false;
  if (target->scheme != base->scheme || target->host != base->host || target->port != base->port) return false;
  // The origin alone, or an address below it: the rest must begin with "/".
  if (target->rest.empty()) return true;
  if (target->rest.front() != '/') return false;
  // Below the scope's own path, when it has one.
  std::string_view base_path = base->rest.substr(0, base->rest.find_first_of("?#"));
  if (base_path.empty() || base_path == "/") return true;
  if (base_path.back() != '/') {
    const std::string_view path = target->rest.substr(0, target->rest.find_first_of("?#"));
    return path == base_path || path.starts_with(std::string(base_path) + "/");
  }
  return target->rest.starts_with(base_path);
}

}  // namespace zu
