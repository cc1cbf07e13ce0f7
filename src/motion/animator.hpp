#pragma once

// The timing worker behind every window animation. Each animation gets a generation;
// starting a newer one supersedes every older one, whose frames and final step then
// do nothing. A worker thread wakes every 4 ms and queues at most one frame task on
// the main thread at a time; each frame reads its progress from the clock, so a busy
// main thread drops frames instead of stretching the animation. The plan runs from a fixed
// start (the call, or a moment the caller names): the worker sleeps to its start and to its
// end exactly, and queues no frame in the last tick, so that the final step finds the main
// thread free.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "motion/threads.hpp"

namespace zu {

class Animator {
 public:
  using FrameStep = std::function<void(double r)>;
  using FinalStep = std::function<void()>;

  static constexpr std::chrono::milliseconds tick{4};

  explicit Animator(Threads& threads) : threads_(threads) {}

  // Takes the next generation, superseding every running animation.
  std::uint64_t begin() { return ++*generation_; }

  // Supersedes every running animation for good: their workers end within one tick,
  // and no animation starts any more (the app is quitting).
  void stop() {
    stopped_ = true;
    begin();
  }

  // Runs `frame` with the progress 0..1 for `duration` after `delay`, then `final`,
  // both on the main thread and only while `generation` is current. Does nothing once
  // stopped. Ends the process when no worker thread can be started.
  void animate(std::uint64_t generation, std::chrono::milliseconds delay, std::chrono::milliseconds duration,
               FrameStep frame, FinalStep final) {
    animate(generation, threads_.now() + delay, duration, std::move(frame), std::move(final));
  }
  // The same from `start` on, wherever the clock is now: time the caller spent before the
  // call does not move the plan. A start that has passed begins at once, with the progress
  // the clock says.
  void animate(std::uint64_t generation, MonoClock::time_point start, std::chrono::milliseconds duration,
               FrameStep frame, FinalStep final);

 private:
  Threads& threads_;
  bool stopped_ = false;  // main thread only
  // shared with the workers, so a worker never outlives what it reads
  std::shared_ptr<std::atomic<std::uint64_t>> generation_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace zu
