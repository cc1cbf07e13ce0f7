#include "motion/animator.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zu {

void Animator::animate(std::uint64_t generation, std::chrono::milliseconds delay, std::chrono::milliseconds duration,
                       FrameStep frame, FinalStep final) {
  if (stopped_) return;
  auto counter = generation_;
  Platform& platform = platform_;
  auto frame_step = std::make_shared<FrameStep>(std::move(frame));
  auto final_step = std::make_shared<FinalStep>(std::move(final));

  const bool started = platform.spawn([=, &platform] {
    if (delay.count() > 0) platform.sleep_for(delay);
    const auto start = platform.now();
    const auto span = std::chrono::duration<double>(duration.count() > 0 ? duration : std::chrono::milliseconds(1));
    auto pending = std::make_shared<std::atomic<bool>>(false);
    while (counter->load() == generation && platform.now() - start < span) {
      if (!pending->exchange(true)) {
        platform.post([=, &platform] {
          pending->store(false);
          if (counter->load() != generation) return;
          const std::chrono::duration<double> elapsed = platform.now() - start;
          (*frame_step)(std::min(elapsed / span, 1.0));
        });
      }
      platform.sleep_for(tick);
    }
    platform.post([=] {
      if (counter->load() == generation) (*final_step)();
    });
  });
  if (!started) {
    std::fputs("failed to spawn thread\n", stderr);
    std::exit(1);
  }
}

}  // namespace zu
