#include "motion/animator.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zu {

void Animator::animate(std::uint64_t generation, MonoClock::time_point start, std::chrono::milliseconds duration,
                       FrameStep frame, FinalStep final) {
  if (stopped_) return;
  auto counter = generation_;
  Threads& threads = threads_;
  auto frame_step = std::make_shared<FrameStep>(std::move(frame));
  auto final_step = std::make_shared<FinalStep>(std::move(final));

  // Neither the worker's start nor an oversleep moves the plan's end.
  const auto span = duration.count() > 0 ? duration : std::chrono::milliseconds(1);
  const auto end = start + span;
  const auto until = [&threads](MonoClock::time_point when) {
    return std::chrono::ceil<std::chrono::milliseconds>(when - threads.now());
  };

  const bool started = threads.spawn([=, &threads] {
    for (auto left = until(start); left.count() > 0; left = until(start)) threads.sleep_for(left);
    auto pending = std::make_shared<std::atomic<bool>>(false);
    const std::chrono::duration<double> whole = span;
    while (counter->load() == generation) {
      const auto left = until(end);
      if (left.count() <= 0) break;
      // no frame in the last tick: the main thread is then free for the final step, on time
      if (left >= tick && !pending->exchange(true)) {
        threads.post([=, &threads] {
          pending->store(false);
          if (counter->load() != generation) return;
          const std::chrono::duration<double> elapsed = threads.now() - start;
          (*frame_step)(std::clamp(elapsed / whole, 0.0, 1.0));
        });
      }
      threads.sleep_for(std::min(tick, left));
    }
    threads.post([=] {
      if (counter->load() == generation) (*final_step)();
    });
  });
  if (!started) {
    std::fputs("failed to spawn thread\n", stderr);
    std::exit(1);
  }
}

}  // namespace zu
