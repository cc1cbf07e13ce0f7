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
  const auto first = platform.monitor_at(tray.corner());
  const PixelRect given = tray.in_pixels(first ? first->scale : 1.0);
  PixelPoint p{given.x, given.y};
  auto m = platform.monitor_at(p);
  const auto on_no_panel = [](const Monitor& at, PixelPoint q) {
    const bool struts = !(at.work_area == at.bounds);
    return struts && at.work_area.contains(q.x, q.y);
  };
  if (!m || on_no_panel(*m, p)) {
    const auto pointer = platform.pointer_position();
    if (!pointer) return std::nullopt;
    p = *pointer;
    m = platform.monitor_at(p);
  }
  if (!m) return std::nullopt;
  const double s = m->scale > 0 ? m->scale : 1;
  const double w = popover_width * s, h = popover_height * s, g = popover_gap * s;
  const PixelRect& wa = m->work_area;
  const PixelRect& b = m->bounds;
  const auto across = [&] { return clamp_low(p.x - w / 2, wa.x + g, wa.x + wa.width - w - g); };
  const auto along = [&] { return clamp_low(p.y - h / 2, wa.y + g, wa.y + wa.height - h - g); };

  double x = 0, y = 0;
  bool above = false;
  if (p.y < wa.y) {  // a panel at the top
    x = across();
    y = wa.y + g;
  } else if (p.y >= wa.y + wa.height) {  // at the bottom
    x = across();
    y = wa.y + wa.height - g - h;
    above = true;
  } else if (p.x < wa.x) {  // on the left
    x = wa.x + g;
    y = along();
  } else if (p.x >= wa.x + wa.width) {  // on the right
    x = wa.x + wa.width - g - w;
    y = along();
  } else if (p.y - b.y <= panel_reach * s) {  // no strut: near the top edge
    x = clamp_low(p.x - w / 2, b.x + g, b.x + b.width - w - g);
    y = p.y + g;
  } else if (b.y + b.height - p.y <= panel_reach * s) {  // near the bottom edge
    x = clamp_low(p.x - w / 2, b.x + g, b.x + b.width - w - g);
    y = std::max(b.y, p.y - g - h);
    above = true;
  } else {
    return std::nullopt;
  }
  return Placement{to_points(PixelRect{x, y, w, h}, s), true, above};
}

}  // namespace

Placement place_popover_frame(const std::optional<TrayRect>& tray, double popover_height, Platform& platform) {
  if (tray && tray->is_point()) {
    if (auto placed = place_at_point(*tray, popover_height, platform)) return *placed;
  } else if (tray) {
    if (const auto first = platform.monitor_at(tray->corner())) {
      const double s = first->scale;
      const PixelRect& fb = first->bounds;
      const PixelPoint corner = tray->corner();
      const bool top_panel = corner.y - fb.y <= panel_reach * s;
      const bool bottom_panel = !top_panel && fb.y + fb.height - corner.y <= panel_reach * s;
      if (top_panel || bottom_panel) {
        const PixelRect icon = tray->in_pixels(s);
        const double w = popover_width * s, g = popover_gap * s, h = popover_height * s;
        double x = icon.x + icon.width / 2 - w / 2;
        double y = top_panel ? icon.y + icon.height + g : icon.y - g - h;
        if (const auto m = platform.monitor_at({icon.x, icon.y})) {
          const PixelRect& b = m->bounds;
          x = clamp_low(x, b.x + g, b.x + b.width - w - g);
          y = clamp_low(y, b.y, b.y + b.height - h - g);
        }
        return {to_points(PixelRect{x, y, w, h}, s > 0 ? s : 1), true, bottom_panel};
      }
    }
  }

  const auto primary = platform.primary_monitor();
  if (!primary) return {};
  const double s = primary->scale > 0 ? primary->scale : 1;
  const PixelRect& wa = primary->work_area;
  const double w = popover_width * s, h = popover_height * s;
  const double x = std::max(wa.x + wa.width - w - fallback_inset * s, wa.x);
  return {to_points(PixelRect{x, wa.y + fallback_inset * s, w, h}, s), false, false};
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
