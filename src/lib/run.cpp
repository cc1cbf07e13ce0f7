#include "lib/run.hpp"

#include <cstdio>
#include <string_view>
#include <vector>

#include "lib/flags.hpp"

namespace zu {

int run(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const LaunchFlags flags = parse_launch_flags(args);
  std::printf("%s %s: compact=%d main_visible=%d reduce_motion=%d slow_motion=%d\n", product_name,
              product_version, flags.compact, flags.main_visible, flags.reduce_motion, flags.slow_motion);
  return 0;
}

}  // namespace zu
