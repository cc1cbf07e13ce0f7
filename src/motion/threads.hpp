#pragma once

// What an animation runs on: a main thread that takes tasks in order, a monotonic clock,
// and worker threads that sleep on that clock. A desktop gives these (see Platform in
// lib/desktop.hpp); the tests give a virtual clock.

#include <chrono>
#include <functional>

namespace zu {

using MonoClock = std::chrono::steady_clock;

class Threads {
 public:
  virtual ~Threads() = default;

  // May be called from any thread; tasks run on the main thread in order.
  virtual void post(std::function<void()> task) = 0;
  virtual MonoClock::time_point now() const = 0;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
  // Starts `work` on a new thread; false when no thread could be started. The desktop
  // owns the thread and joins it before it ends.
  virtual bool spawn(std::function<void()> work) = 0;
};

}  // namespace zu
