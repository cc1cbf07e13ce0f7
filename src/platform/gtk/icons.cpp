/*
 * Draws the app's mark with cairo, on a dark rounded tile for the app icon and alone for the tray.
 * Both drawings replay the mark's steps as a path, after moving and scaling the context so that
 * the mark sits in the middle of the canvas. That path and transformation stay on the context, so
 * the caller sets a colour and fills straight afterwards. Each drawing returns a new surface,
 * which the caller must destroy.
 */
#include "platform/gtk/icons.hpp"

#include <algorithm>
#include <cmath>

namespace zu::gtk {
namespace {

void rounded_square(cairo_t* cr, double x, double y, double side, double radius) {
  // Without a new sub-path, cairo would draw a line from the current point to the first arc; the
  // straight sides come from the same joining between arcs.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + side - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + side - radius, y + side - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + side - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The mark scaled by `scale` and centred in a size × size canvas, as the current path.
void centred_mark(cairo_t* cr, const Mark& mark, double size, double scale) {
  cairo_translate(cr, (size - mark.width * scale) / 2, (size - mark.height * scale) / 2);
  cairo_scale(cr, scale, scale);
  trace_mark(cr, mark);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

}  // namespace

// Only adds to the current path, in the mark's own units; scaling and filling are the caller's.
void trace_mark(cairo_t* cr, const Mark& mark) {
  for (const MarkStep& step : mark.steps) {
    switch (step.kind) {
      case MarkStep::Kind::move:
        cairo_move_to(cr, step.x, step.y);
        break;
      case MarkStep::Kind::line:
        cairo_line_to(cr, step.x, step.y);
        break;
      case MarkStep::Kind::arc:
        (step.clockwise ? cairo_arc : cairo_arc_negative)(cr, step.x, step.y, step.radius, step.from, step.to);
        break;
      case MarkStep::Kind::close:
        cairo_close_path(cr);
        break;
    }
  }
}

cairo_surface_t* draw_app_icon(const Mark& mark, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  const double s = size;
  // the tile: 7/8 of the canvas, as the icon themes leave a margin
  const double tile = s * 0.875;
  // At size 64 the tile is 56 wide and starts 4 in from each edge.
  const double inset = (s - tile) / 2;
  rounded_square(cr, inset, inset, tile, tile * 0.22);
  cairo_set_source_rgb(cr, 0x0a / 255.0, 0x0a / 255.0, 0x0a / 255.0);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.14);
  cairo_set_line_width(cr, std::max(1.0, s / 128));
  cairo_stroke(cr);

  // the mark, 46 % of the canvas high
  centred_mark(cr, mark, s, s * 0.46 / mark.height);
  cairo_set_source_rgb(cr, 1, 0x69 / 255.0, 0);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

cairo_surface_t* draw_tray_mark(const Mark& mark) {
  constexpr double mark_box = 30;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tray_icon_size, tray_icon_size);
  cairo_t* cr = cairo_create(surface);
  // The longer side fills the box: a 60 × 40 mark is scaled by 0.5 to 30 × 20.
  const double scale = mark_box / std::max(mark.width, mark.height);
  centred_mark(cr, mark, tray_icon_size, scale);
  cairo_set_source_rgb(cr, (tray_mark_rgb >> 16) / 255.0, ((tray_mark_rgb >> 8) & 0xff) / 255.0,
                       (tray_mark_rgb & 0xff) / 255.0);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace zu::gtk
