#include "lib/placement.hpp"

#include <algorithm>

namespace zu {
namespace {

// Limits v to [lo, hi]; when the range is empty, lo wins.
double clamp_low(double v, double lo, double hi) { return hi < lo ? lo : std::clamp(v, lo, hi); }

// The icon is within this many points of a monitor edge when it sits in a panel.
constexpr double panel_reach = 60.0;
constexpr double fallback_inset = 8.0;

// A tray that reports only the pointer's position (a notifier item's host) gives a
// zero-size rectangle. The popover then goes beside the panel the point lies in: the
// monitor's work area leaves the panel out, so the point's side of it tells which edge
// the panel is on, and the popover keeps 6 points from that edge of the work area.
// Where the work area leaves nothing out (a panel without a strut), the point itself
// stands for the icon, outside the popover.
//
// Some hosts give a point in their own panel's coordinates (mate-panel's notifier applet
// says (0, 30) for an icon at the far end of the screen). A point that lies inside a work
// area which leaves panels out is on no panel: there the pointer, which just clicked the
// icon, says where the icon is.
std::optional<Placement> place_at_point(const TrayRect& tray, double popover_height, Platform& platform) {
  const Rect& r = tray.rect;
  const auto first = platform.monitor_at(r.x, r.y);
  double f = first ? (tray.physical ? 1.0 : first->scale) : 1.0;
  double px = r.x * f, py = r.y * f;
  auto m = platform.monitor_at(px, py);
  const auto on_no_panel = [](const Monitor& at, double x, double y) {
    const Rect& wa = at.work_area;
    const bool struts = !(wa == at.bounds);
    return struts && x >= wa.x && x < wa.x + wa.width && y >= wa.y && y < wa.y + wa.height;
  };
  if (!m || on_no_panel(*m, px, py)) {
    const auto pointer = platform.pointer_position();
    if (!pointer) return std::nullopt;
    px = pointer->first;
    py = pointer->second;
    m = platform.monitor_at(px, py);
  }
  if (!m) return std::nullopt;
  const double s = m->scale > 0 ? m->scale : 1;
  const double w = popover_width * s, h = popover_height * s, g = popover_gap * s;
  const Rect& wa = m->work_area;
  const Rect& b = m->bounds;
  const auto across = [&] { return clamp_low(px - w / 2, wa.x + g, wa.x + wa.width - w - g); };
  const auto along = [&] { return clamp_low(py - h / 2, wa.y + g, wa.y + wa.height - h - g); };

  double x = 0, y = 0;
  bool above = false;
  if (py < wa.y) {  // a panel at the top
    x = across();
    y = wa.y + g;
  } else if (py >= wa.y + wa.height) {  // at the bottom
    x = across();
    y = wa.y + wa.height - g - h;
    above = true;
  } else if (px < wa.x) {  // on the left
    x = wa.x + g;
    y = along();
  } else if (px >= wa.x + wa.width) {  // on the right
    x = wa.x + wa.width - g - w;
    y = along();
  } else if (py - b.y <= panel_reach * s) {  // no strut: near the top edge
    x = clamp_low(px - w / 2, b.x + g, b.x + b.width - w - g);
    y = py + g;
  } else if (b.y + b.height - py <= panel_reach * s) {  // near the bottom edge
    x = clamp_low(px - w / 2, b.x + g, b.x + b.width - w - g);
    y = std::max(b.y, py - g - h);
    above = true;
  } else {
    return std::nullopt;
  }
  return Placement{Rect{x / s, y / s, popover_width, popover_height}, true, above};
}

}  // namespace

Placement place_popover_frame(const std::optional<TrayRect>& tray, double popover_height, Platform& platform) {
  double x = 0, y = 0, k = 1;
  bool anchored = false, above = false;

  if (tray && tray->rect.width <= 0 && tray->rect.height <= 0) {
    if (auto placed = place_at_point(*tray, popover_height, platform)) return *placed;
  } else if (tray) {
    const Rect& r = tray->rect;
    if (const auto first = platform.monitor_at(r.x, r.y)) {
      const double s = first->scale;
      const Rect& fb = first->bounds;
      const bool top_panel = r.y - fb.y <= panel_reach * s;
      const bool bottom_panel = !top_panel && fb.y + fb.height - r.y <= panel_reach * s;
      if (top_panel || bottom_panel) {
        const double f = tray->physical ? 1.0 : s;
        const double px = r.x * f, py = r.y * f, pw = r.width * f, ph = r.height * f;
        const double w = popover_width * s, g = popover_gap * s, h = popover_height * s;
        x = px + pw / 2 - w / 2;
        y = top_panel ? py + ph + g : py - g - h;
        if (const auto m = platform.monitor_at(px, py)) {
          const Rect& b = m->bounds;
          x = clamp_low(x, b.x + g, b.x + b.width - w - g);
          y = clamp_low(y, b.y, b.y + b.height - h - g);
        }
        anchored = true;
        above = bottom_panel;
        k = s;
      }
    }
  }

  if (!anchored) {
    const auto primary = platform.primary_monitor();
    if (!primary) return {};
    const double s = primary->scale;
    const Rect& wa = primary->work_area;
    x = std::max(wa.x + wa.width - popover_width * s - fallback_inset * s, wa.x);
    y = wa.y + fallback_inset * s;
    k = s;
  }

  if (k <= 0) k = 1;
  return {Rect{x / k, y / k, popover_width, popover_height}, anchored, above};
}

bool place_popover(Platform& platform, Shell& shell) {
  const Placement placed = place_popover_frame(shell.tray_rect.get(), shell.popover_height.get(), platform);
  if (placed.frame) {
    platform.set_frame(WindowLabel::popover, *placed.frame);
    shell.popover_above.set(placed.above);
  }
  return placed.anchored;
}

Rect resized_popover(const Rect& frame, double height, bool keep_bottom) {
  return {frame.x, keep_bottom ? frame.y + frame.height - height : frame.y, frame.width, height};
}

void resize_popover(Platform& platform, Shell& shell, double height) {
  if (const auto f = platform.frame(WindowLabel::popover))
    platform.set_frame(WindowLabel::popover, resized_popover(*f, height, shell.popover_above.get()));
}

Rect icon_target(const Rect& popover, bool anchored) {
  const double x = anchored ? popover.x + popover.width / 2 - 12 : popover.x + popover.width - 36;
  return {x, popover.y - 10 - 16, 24, 16};
}

}  // namespace zu
