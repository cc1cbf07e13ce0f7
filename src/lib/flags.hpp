#pragma once

#include <span>
#include <string_view>

namespace zu {

// What the command line asks of a launch. A flag counts only as a whole argument.
struct LaunchFlags {
  bool compact = false;        // open the popover at launch; the main window starts hidden
  bool main_visible = true;    // show the main window at launch
  bool reduce_motion = false;  // always use the reduced-motion fades
  bool slow_motion = false;    // every animation runs ten times slower
  bool help = false;
  bool version = false;
};

LaunchFlags parse_launch_flags(std::span<const std::string_view> args);

// The text of --help.
std::string_view usage();

}  // namespace zu
