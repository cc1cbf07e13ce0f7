#pragma once

// The shell's own small state, shared by every handler. Only the main thread uses it: the
// desktop reports every event there, and the animator's worker only posts tasks to it
// (motion/animator.hpp), so nothing here takes a lock. Debug builds assert, at each use,
// that it is on the thread that made the Shell.

#include <cassert>
#include <optional>
#include <thread>
#include <utility>

#include "lib/desktop.hpp"

namespace zu {

// A value for the thread that made it alone: no lock, and an assertion at each use in debug
// builds.
template <typename T>
class MainOnly {
 public:
  explicit MainOnly(T value = T{}) : value_(std::move(value)) {}

  T get() const {
    assert(on_its_thread());
    return value_;
  }
  void set(T value) {
    assert(on_its_thread());
    value_ = std::move(value);
  }

  bool on_its_thread() const { return std::this_thread::get_id() == owner_; }

 private:
  std::thread::id owner_ = std::this_thread::get_id();
  T value_;
};

inline constexpr double default_popover_height = 560.0;

struct Shell {
  MainOnly<std::optional<TrayRect>> tray_rect;
  MainOnly<std::optional<MonoClock::time_point>> last_blur_hide;
  MainOnly<double> popover_height{default_popover_height};
  // The popover was last placed above the icon (a panel at the bottom): it then grows
  // and shrinks upwards, keeping its gap to the icon.
  MainOnly<bool> popover_above;
  // A morph moves the windows: nothing else moves or shows them until it ends.
  MainOnly<bool> busy;
  // The press of the click now under way hid the popover.
  MainOnly<bool> press_hid_popover;
  // From the launch flags, set during setup.
  MainOnly<bool> force_reduce_motion;
  MainOnly<bool> slow_motion;
};

}  // namespace zu
