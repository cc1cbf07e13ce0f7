#include "platform/gtk/app_icon.hpp"

#include <cmath>
#include <string>

#include "lib/config.hpp"
#include "lib/mark.hpp"

namespace zu::gtk {
namespace {

void rounded_square(cairo_t* cr, double x, double y, double side, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + side - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + side - radius, y + side - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + side - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

void trace_mark(cairo_t* cr) {
  for (const MarkStep& step : parse_path(mark_path())) {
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

cairo_surface_t* draw_app_icon(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  const double s = size;
  // the tile: 7/8 of the canvas, as the icon themes leave a margin
  const double tile = s * 0.875;
  const double inset = (s - tile) / 2;
  rounded_square(cr, inset, inset, tile, tile * 0.22);
  cairo_set_source_rgb(cr, 0x0a / 255.0, 0x0a / 255.0, 0x0a / 255.0);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.14);
  cairo_set_line_width(cr, std::max(1.0, s / 128));
  cairo_stroke(cr);

  // the mark, 46 % of the canvas high, centred
  const double scale = s * 0.46 / mark_height;
  cairo_translate(cr, (s - mark_width * scale) / 2, (s - mark_height * scale) / 2);
  cairo_scale(cr, scale, scale);
  trace_mark(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_source_rgb(cr, 1, 0x69 / 255.0, 0);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

void set_default_window_icon() {
  const std::string name(app_id);
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name.c_str())) {
    gtk_window_set_default_icon_name(name.c_str());
    return;
  }
  GList* icons = nullptr;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    cairo_surface_t* surface = draw_app_icon(size);
    icons = g_list_append(icons, gdk_pixbuf_get_from_surface(surface, 0, 0, size, size));
    cairo_surface_destroy(surface);
  }
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace zu::gtk
