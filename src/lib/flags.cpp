#include "lib/flags.hpp"

#include <algorithm>

namespace zu {

LaunchFlags parse_launch_flags(std::span<const std::string_view> args) {
  const auto has = [&](std::string_view flag) { return std::ranges::find(args, flag) != args.end(); };
  LaunchFlags flags;
  if (has("--compact")) {
    flags.compact = true;
    flags.main_visible = false;
  } else if (has("--hidden")) {
    flags.main_visible = false;
  }
  flags.reduce_motion = has("--reduce-motion");
  flags.slow_motion = has("--slow-motion");
  return flags;
}

}  // namespace zu
