#pragma once

// The shell's own small state, shared by every handler: each field behind its own lock,
// held only for one read or one write.

#include <atomic>
#include <mutex>
#include <optional>

#include "lib/desktop.hpp"

namespace zu {

template <typename T>
class Guarded {
 public:
  explicit Guarded(T value = T{}) : value_(std::move(value)) {}
  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  // Replaces the value when `update` says so; answers whether it did.
  template <typename F>
  bool update(F&& change) {
    std::lock_guard lock(mutex_);
    return change(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_;
};

inline constexpr double default_popover_height = 560.0;

struct Shell {
  Guarded<std::optional<TrayRect>> tray_rect;
  Guarded<std::optional<MonoClock::time_point>> last_blur_hide;
  Guarded<double> popover_height{default_popover_height};
  // The popover was last placed above the icon (a panel at the bottom): it then grows
  // and shrinks upwards, keeping its gap to the icon.
  std::atomic<bool> popover_above{false};
  std::atomic<bool> busy{false};
  // main thread only: the press of the click now under way hid the popover
  bool press_hid_popover = false;
  // written once during setup, before any reader runs
  bool force_reduce_motion = false;
  bool slow_motion = false;
};

}  // namespace zu
