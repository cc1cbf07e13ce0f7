#include "lib/morph.hpp"

#include <algorithm>
#include <memory>

#include "lib/bridge.hpp"
#include "lib/placement.hpp"
#include "motion/easing.hpp"

namespace zu {
namespace {

constexpr auto main_window = WindowLabel::main;
constexpr auto popover = WindowLabel::popover;

// A frame on the way from `from` (t = 0) to `to` (t = 1).
constexpr Rect lerp(const Rect& from, const Rect& to, double t) {
  return {zu::lerp(from.x, to.x, t), zu::lerp(from.y, to.y, t), zu::lerp(from.width, to.width, t),
          zu::lerp(from.height, to.height, t)};
}

}  // namespace

bool Morph::reduce_motion() const {
  return shell_.force_reduce_motion.get() || platform_.prefers_reduced_motion() || !platform_.places_windows();
}

std::chrono::milliseconds Morph::scaled(std::chrono::milliseconds duration) const {
  return shell_.slow_motion.get() ? duration * 10 : duration;
}

MonoClock::time_point Morph::emit_morph(WindowLabel window, std::string_view kind, double width, double height,
                                        std::chrono::milliseconds ms) {
  Json payload;
  payload["window"] = label_name(window);
  payload["kind"] = kind;
  payload["width"] = width;
  payload["height"] = height;
  payload["ms"] = ms.count();
  const auto sent = platform_.now();
  emit(platform_, std::nullopt, "zu-node:morph", payload);
  return sent;
}

void Morph::emit_morph_end(WindowLabel window) {
  emit(platform_, std::nullopt, "zu-node:morph-end", label_name(window));
}

void Morph::settle() {
  if (!unfinished_) return;
  auto final = std::move(unfinished_);
  unfinished_ = nullptr;
  animator_.begin();  // its worker stops without a final step of its own
  final();
}

void Morph::run(MonoClock::time_point start, std::chrono::milliseconds duration, Animator::FrameStep frame,
                Animator::FinalStep final) {
  settle();
  const auto generation = animator_.begin();
  auto shared = std::make_shared<Animator::FinalStep>(std::move(final));
  unfinished_ = [shared] { (*shared)(); };
  animator_.animate(generation, start, duration, std::move(frame), [this, shared] {
    unfinished_ = nullptr;
    (*shared)();
  });
}

void Morph::open_popover(const Rect& placed) {
  settle();
  const Rect target = placed;
  platform_.set_alpha(popover, 0);

  if (reduce_motion()) {
    platform_.show(popover);
    platform_.focus(popover);
    run(platform_.now(), scaled(MorphTiming::fade), [this](double r) { platform_.set_alpha(popover, r); },
        [this] { platform_.set_alpha(popover, 1); });
    return;
  }

  const auto ms = scaled(MorphTiming::open);
  emit_morph(popover, "open", popover_width, target.height, ms);
  // 96 % of the size, centred, with the edge that faces the icon where it will stay
  const bool above = shell_.popover_above.get();
  const Rect start{target.x + target.width * 0.02, above ? target.y + target.height * 0.04 : target.y,
                   target.width * 0.96, target.height * 0.96};
  platform_.set_frame(popover, start);
  platform_.show(popover);
  platform_.focus(popover);
  run(platform_.now(), ms,
      [this, start, target](double r) {
        const double t = ease_out_cubic(r);
        platform_.set_frame(popover, lerp(start, target, t));
        platform_.set_alpha(popover, t);
      },
      [this, target, above] {
        platform_.set_frame(popover, target);
        platform_.set_alpha(popover, 1);
        emit_morph_end(popover);
        // a height the page asked for during the animation, from the frame just set:
        // the window manager may not have reported it back yet
        platform_.set_frame(popover, resized_popover(target, shell_.popover_height.get(), above));
      });
}

void Morph::expand(const std::optional<std::string>& page) {
  if (page) emit(platform_, main_window, "zu-node:navigate", *page);
  if (!platform_.has_window(main_window) || !platform_.has_window(popover)) return;
  if (shell_.busy.get()) return;
  settle();

  const bool needs_show = !platform_.visible(main_window).value_or(false) || platform_.minimized(main_window).value_or(false);
  const bool popover_showing = platform_.visible(popover).value_or(false);
  const auto m = platform_.frame(main_window);
  const auto t = platform_.frame(popover);

  if (m && t && needs_show && popover_showing) {
    shell_.busy.set(true);
    const Rect main_frame = *m, tray_frame = *t;

    if (reduce_motion()) {
      platform_.set_alpha(main_window, 0);
      platform_.show(main_window);
      platform_.focus(main_window);
      run(platform_.now(), scaled(MorphTiming::fade),
          [this](double r) {
            platform_.set_alpha(main_window, r);
            platform_.set_alpha(popover, 1 - r);
          },
          [this] {
            platform_.set_alpha(main_window, 1);
            platform_.set_alpha(popover, 0);
            platform_.hide(popover);
            platform_.set_alpha(popover, 1);
            shell_.busy.set(false);
          });
      return;
    }

    const auto ms = scaled(MorphTiming::expand);
    // the lead counts from the event: showing the window below takes time of its own
    const auto sent = emit_morph(main_window, "expand", main_frame.width, main_frame.height, ms);
    platform_.set_traffic_lights_hidden(main_window, true);
    platform_.set_frame(main_window, tray_frame);
    platform_.set_alpha(main_window, 0);
    platform_.show(main_window);
    platform_.focus(main_window);
    run(sent + MorphTiming::lead, ms,
        [this, main_frame, tray_frame](double r) {
          const Rect c = lerp(tray_frame, main_frame, ease_in_out_cubic(r));
          platform_.set_frame(main_window, c);
          platform_.set_alpha(main_window, 1);
          // the popover keeps its size, pinned to the growing window's top-left corner
          platform_.set_frame(popover, {c.x, c.y, tray_frame.width, tray_frame.height});
          platform_.set_alpha(popover, 1 - std::min(r / 0.4, 1.0));
        },
        [this, main_frame, tray_frame] {
          platform_.set_frame(main_window, main_frame);
          platform_.set_alpha(main_window, 1);
          platform_.set_alpha(popover, 0);
          platform_.set_traffic_lights_hidden(main_window, false);
          platform_.hide(popover);
          platform_.set_alpha(popover, 1);
          platform_.set_frame(popover, tray_frame);
          emit_morph_end(main_window);
          shell_.busy.set(false);
        });
    return;
  }

  platform_.hide(popover);
  platform_.set_alpha(popover, 1);
  if (!needs_show) {
    platform_.focus(main_window);
    return;
  }
  platform_.set_alpha(main_window, 0);
  platform_.unminimize(main_window);
  platform_.show(main_window);
  platform_.focus(main_window);
  run(platform_.now(), scaled(MorphTiming::fade), [this](double r) { platform_.set_alpha(main_window, r); },
      [this] { platform_.set_alpha(main_window, 1); });
}

void Morph::collapse() {
  std::optional<Rect> target;
  if (platform_.has_window(popover) && !platform_.visible(popover).value_or(false)) {
    const bool anchored = place_popover(platform_, shell_);
    if (const auto placed = platform_.frame(popover)) target = icon_target(*placed, anchored);
  }

  if (!platform_.has_window(main_window)) return;
  if (shell_.busy.get()) return;
  settle();
  if (!platform_.visible(main_window).value_or(false)) return;
  const bool blocked = platform_.fullscreen(main_window).value_or(false) || platform_.minimized(main_window).value_or(false);
  const auto m = platform_.frame(main_window);

  if (!m || blocked) {
    platform_.hide(main_window);
    return;
  }

  shell_.busy.set(true);
  const Rect main_frame = *m;

  if (!target || reduce_motion()) {
    run(platform_.now(), scaled(MorphTiming::fade), [this](double r) { platform_.set_alpha(main_window, 1 - r); },
        [this] {
          platform_.set_alpha(main_window, 0);
          platform_.hide(main_window);
          platform_.set_alpha(main_window, 1);
          shell_.busy.set(false);
        });
    return;
  }

  const Rect aim = *target;
  const auto ms = scaled(MorphTiming::collapse);
  const auto sent = emit_morph(main_window, "collapse", main_frame.width, main_frame.height, ms);
  platform_.set_traffic_lights_hidden(main_window, true);
  run(sent + MorphTiming::lead, ms,
      [this, main_frame, aim](double r) {
        platform_.set_frame(main_window, lerp(main_frame, aim, ease_in_out_cubic(r)));
        // the window fades only in the last 55 % of the time
        platform_.set_alpha(main_window, 1 - std::clamp((r - 0.45) / 0.55, 0.0, 1.0));
      },
      [this, main_frame, aim] {
        platform_.set_frame(main_window, aim);
        platform_.set_alpha(main_window, 0);
        platform_.hide(main_window);
        platform_.set_frame(main_window, main_frame);
        platform_.set_alpha(main_window, 1);
        platform_.set_traffic_lights_hidden(main_window, false);
        emit_morph_end(main_window);
        shell_.busy.set(false);
      });
}

}  // namespace zu
