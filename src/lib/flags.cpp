#include "lib/flags.hpp"

#include <algorithm>
#include <string>

#include "lib/config.hpp"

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
  flags.help = has("--help");
  flags.version = has("--version");
  return flags;
}

std::string_view usage() {
  static const std::string text =
      "Usage: " + std::string(program) + " [OPTION]...\n"
      "Shows what your ZU node is doing, from the tray.\n"
      "\n"
      "  --compact        open the compact view under the tray icon at launch\n"
      "  --hidden         start with only the tray icon\n"
      "  --reduce-motion  use plain fades instead of the window morphs\n"
      "  --slow-motion    run every animation ten times slower\n"
      "  --help           show this help and exit\n"
      "  --version        show the version and exit\n"
      "\n"
      "Environment:\n"
      "  ZU_DEV_SERVER=1  load the interface from the dev server at " + std::string(dev_origin) + "\n"
      "  ZU_GPU=1, ZU_GPU=0  the web views draw with the GPU, or never (by default: where Mesa drives one)\n"
      "  ZU_WEB_MEMORY_MIB=N  the pages' memory limit for WebKit's memory-pressure handler\n"
      "  ZU_WEBKIT_FEATURES=Name=1,Other=0  switch WebKit feature flags, after the app's own\n"
      "  ZU_BENCH=1       print timings of paints, frames and morph events (benchmarks);\n"
      "  ZU_BENCH=draws   the same, and each frame drawn of the pages with its area\n";
  return text;
}

}  // namespace zu
