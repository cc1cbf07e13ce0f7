#pragma once

// The animated changes between the popover and the main window: the popover opens
// with a small scale-and-fade, the main window grows out of the popover (expand) and
// shrinks back towards the tray icon (collapse). Reduced motion turns each into a
// plain fade. Every operation runs on the main thread.

#include <chrono>
#include <optional>
#include <string>

#include "lib/desktop.hpp"
#include "lib/shell.hpp"
#include "motion/animator.hpp"

namespace zu {

struct MorphTiming {
  static constexpr std::chrono::milliseconds open{200};
  static constexpr std::chrono::milliseconds fade{120};
  static constexpr std::chrono::milliseconds expand{420};
  static constexpr std::chrono::milliseconds collapse{320};
  static constexpr std::chrono::milliseconds lead{34};  // morph event before the first frame
};

class Morph {
 public:
  Morph(Platform& platform, Shell& shell, Animator& animator) : platform_(platform), shell_(shell), animator_(animator) {}

  // The popover's open animation, from its placed frame.
  void open_popover(const Rect& placed);
  void expand(const std::optional<std::string>& page);
  void collapse();

  bool reduce_motion() const;
  std::chrono::milliseconds scaled(std::chrono::milliseconds duration) const;

 private:
  // Starts an animation whose plan begins at `start`. One still running is first brought
  // to its end state, so a window is never left half faded or half moved when a newer
  // animation takes over.
  void run(MonoClock::time_point start, std::chrono::milliseconds duration, Animator::FrameStep frame,
           Animator::FinalStep final);
  void settle();

  // Sends the morph event; answers when it was sent, which the lead before the first frame
  // counts from.
  MonoClock::time_point emit_morph(WindowLabel window, std::string_view kind, double width, double height,
                                   std::chrono::milliseconds ms);
  void emit_morph_end(WindowLabel window);

  Platform& platform_;
  Shell& shell_;
  Animator& animator_;
  Animator::FinalStep unfinished_;  // the final step of the animation that is running
};

}  // namespace zu
