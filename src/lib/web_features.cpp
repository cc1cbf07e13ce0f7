#include "lib/web_features.hpp"

#include <algorithm>

namespace zu {
namespace {

void add_switches(std::vector<FeatureSwitch>& into, std::string_view list) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    const auto eq = item.find('=');
    const std::string_view name = item.substr(0, eq);
    if (name.empty()) continue;
    const bool on = eq == std::string_view::npos || item.substr(eq + 1) != "0";
    const auto same = std::find_if(into.begin(), into.end(), [&](const FeatureSwitch& s) { return s.name == name; });
    if (same != into.end())
      same->on = on;
    else
      into.push_back({std::string(name), on});
  }
}

}  // namespace

std::vector<FeatureSwitch> web_features(std::string_view wanted) {
  std::vector<FeatureSwitch> switches;
  add_switches(switches, app_web_features);
  add_switches(switches, wanted);
  return switches;
}

}  // namespace zu
