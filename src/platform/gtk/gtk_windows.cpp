// Windows: creating them, their frames and size hints, alpha, the popover's card style,
// the monitors and the windows' icon.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gdk/gdkx.h>

#include "platform/gtk/gtk_windows.hpp"

#include "platform/gtk/gtk_layer.hpp"
#include "platform/gtk/icons.hpp"
#include "product.hpp"

namespace zu::gtk {
namespace {

// The user cannot resize it: its hints allow exactly this size.
void fix_size(GtkWindow* window, int width, int height) {
  // The hints bind the app's own resizes too, so a new size has to be set here before
  // gtk_window_resize is asked for it; otherwise GTK would hold the window to the old one. The
  // call replaces earlier hints, a minimum size included.
  GdkGeometry hints{};
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

// The GdkWindow exists only once the widget is realized; until then the answer is false for any
// state.
bool has_state(GtkWindow* window, GdkWindowState state) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && (gdk_window_get_state(gdk) & state) != 0;
}

// GDK reports geometry in its own units, so both rectangles are converted with this monitor's
// scale factor. The result is what `at` tests points against and what `xwayland_work_area`
// compares.
Monitor monitor_of(GdkMonitor* monitor) {
  GdkRectangle geometry, work;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  const double s = gdk_monitor_get_scale_factor(monitor);
  const auto points = [](const GdkRectangle& r) { return Rect{double(r.x), double(r.y), double(r.width), double(r.height)}; };
  return {to_pixels(points(geometry), s), to_pixels(points(work), s), s};
}

}  // namespace

// The installed theme icon wins; the icons are drawn only when the theme has none under the app's
// id.
void set_default_window_icon(const Mark& mark) {
  const std::string name(app_id);
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name.c_str())) {
    gtk_window_set_default_icon_name(name.c_str());
    return;
  }
  GList* icons = nullptr;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    cairo_surface_t* surface = draw_app_icon(mark, size);
    // The pixbuf gets its own copy of the pixels, so the surface can go at once.
    icons = g_list_append(icons, gdk_pixbuf_get_from_surface(surface, 0, 0, size, size));
    cairo_surface_destroy(surface);
  }
  // GTK takes its own references to the pixbufs, so the list and ours are released right after.
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

// Null for a label that was never created. The pointer stays good while other windows are added,
// as map nodes do not move, but not past `destroy_all`.
Windows::Window* Windows::find(WindowLabel label) {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

const Windows::Window* Windows::find(WindowLabel label) const {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

GtkWindow* Windows::window(WindowLabel label) const {
  const auto* w = find(label);
  return w ? w->window : nullptr;
}

GtkWindow* Windows::create(const WindowSpec& spec, GtkWidget* content) {
  GtkWidget* widget = gtk_application_window_new(application_);
  if (!widget) return nullptr;
  GtkWindow* window = GTK_WINDOW(widget);
  if (display_.wayland && spec.label == WindowLabel::popover) layer::init(window, true);
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(spec.width), static_cast<int>(spec.height));
  gtk_window_set_decorated(window, spec.decorated);
  gtk_window_set_keep_above(window, spec.always_on_top);
  if (spec.all_workspaces) gtk_window_stick(window);
  gtk_window_set_skip_taskbar_hint(window, spec.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, spec.skip_taskbar);
  if (spec.min_size) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(spec.min_size->first);
    hints.min_height = static_cast<int>(spec.min_size->second);
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (spec.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (!spec.resizable) fix_size(window, static_cast<int>(spec.width), static_cast<int>(spec.height));
  // GTK pins a window that is not resizable to its content's size, so such a window is
  // made resizable to GTK and held to the size we give it by its hints instead
  gtk_window_set_resizable(window, TRUE);
  gtk_container_add(GTK_CONTAINER(window), content);

  set_label(window, spec.label);
  signals_.connect(window, "map-event", G_CALLBACK(+[](GtkWidget* shown, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<Windows*>(self)->events_().on_visibility_changed(label_of(shown), true);
                     return FALSE;
                   }),
                   this);
  signals_.connect(window, "unmap-event", G_CALLBACK(+[](GtkWidget* hidden, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<Windows*>(self)->events_().on_visibility_changed(label_of(hidden), false);
                     return FALSE;
                   }),
                   this);
  // No window is destroyed by a close asked of it. The main window's is the core's to
  // decide; any other (the popover) hides, whoever asked (a window manager, or a compositor
  // that took its surface away), and shows again the next time it is asked for.
  if (spec.label == WindowLabel::main) {
    signals_.connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* closed, GdkEvent*, gpointer self) -> gboolean {
                       static_cast<Windows*>(self)->events_().on_close_requested(label_of(closed));
                       return TRUE;
                     }),
                     this);
  } else {
    g_signal_connect(window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
  }
  if (spec.label == WindowLabel::popover)
    signals_.connect(window, "focus-out-event", G_CALLBACK(+[](GtkWidget* left, GdkEvent*, gpointer self) -> gboolean {
                       static_cast<Windows*>(self)->events_().on_focus_lost(label_of(left));
                       return FALSE;
                     }),
                     this);

  windows_[spec.label] = Window{window, spec.min_size, false, std::nullopt, std::nullopt, !spec.resizable};
  return window;
}

void Windows::destroy_all() {
  // Handlers go first: destroying a shown window unmaps it, and that must not be reported while
  // the windows are being torn down. A second call finds an empty map, so the destructor may
  // follow an explicit call.
  signals_.disconnect_all();
  for (auto& [label, w] : windows_) gtk_widget_destroy(GTK_WIDGET(w.window));
  windows_.clear();
}

void Windows::show(WindowLabel label) {
  auto* w = find(label);
  if (!w) return;
  // The held frame is taken out before the window is shown and applied after it. Applied earlier,
  // it would find the window still hidden and `set_frame` would only hold it again.
  const auto pending = std::exchange(w->hidden_frame, std::nullopt);
  gtk_widget_show(GTK_WIDGET(w->window));
  // a frame set while hidden is applied once the window is back
  if (pending) set_frame(label, *pending);
}

void Windows::hide(WindowLabel label) {
  if (auto* w = find(label)) gtk_widget_hide(GTK_WIDGET(w->window));
}

void Windows::present(WindowLabel label) {
  if (auto* w = find(label)) gtk_window_present(w->window);
}

void Windows::minimize(WindowLabel label) {
  if (auto* w = find(label)) gtk_window_iconify(w->window);
}

void Windows::unminimize(WindowLabel label) {
  if (auto* w = find(label)) gtk_window_deiconify(w->window);
}

// No value means there is no such window, which is not the same as a hidden one.
std::optional<bool> Windows::visible(WindowLabel label) const {
  const auto* w = find(label);
  if (!w) return std::nullopt;
  return gtk_widget_get_visible(GTK_WIDGET(w->window)) != FALSE;
}

std::optional<bool> Windows::minimized(WindowLabel label) const {
  const auto* w = find(label);
  if (!w) return std::nullopt;
  return has_state(w->window, GDK_WINDOW_STATE_ICONIFIED);
}

std::optional<bool> Windows::fullscreen(WindowLabel label) const {
  const auto* w = find(label);
  if (!w) return std::nullopt;
  return has_state(w->window, GDK_WINDOW_STATE_FULLSCREEN);
}

std::optional<Rect> Windows::frame(WindowLabel label) const {
  const auto* w = find(label);
  if (!w) return std::nullopt;
  // A frame held for a hidden window is the one it will get on showing, so it comes before
  // anything GTK says.
  if (w->hidden_frame) return w->hidden_frame;
  // only we move a window without decorations, and the window manager may not have
  // confirmed our last move yet: what we set is where it is
  if (w->placed && !gtk_window_get_decorated(w->window)) return w->placed;
  // A decorated window can be moved by the user, so its frame is read from GTK, in whole units,
  // and not from `placed`.
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(w->window, &x, &y);
  gtk_window_get_size(w->window, &width, &height);
  return Rect{double(x), double(y), double(width), double(height)};
}

void Windows::set_frame(WindowLabel label, const Rect& rect) {
  auto* w = find(label);
  if (!w) return;
  if (bench_.on()) {
    char detail[96];
    std::snprintf(detail, sizeof detail, "%s %.1f %.1f %.1f %.1f", std::string(label_name(label)).c_str(), rect.x,
                  rect.y, rect.width, rect.height);
    bench_("frame", detail);
  }
  // GTK refuses sizes below one. A width of 359.6 becomes 360, and 0.4 rounds to 0 and is raised
  // to 1.
  const int width = std::max(1, static_cast<int>(std::lround(rect.width)));
  const int height = std::max(1, static_cast<int>(std::lround(rect.height)));
  // a morph passes the main window through sizes below its minimum
  if (w->min_size) {
    // One side below is enough to relax both. With a minimum of 400 × 300, a frame of 399 × 500
    // drops both limits to 1, and a later 400 × 300 restores them. The hints are touched only when
    // this changes, and before the resize, which GTK would otherwise hold to the minimum.
    const bool below = width < w->min_size->first || height < w->min_size->second;
    if (below != w->min_size_relaxed) {
      GdkGeometry hints{};
      hints.min_width = below ? 1 : static_cast<int>(w->min_size->first);
      hints.min_height = below ? 1 : static_cast<int>(w->min_size->second);
      gtk_window_set_geometry_hints(w->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
      w->min_size_relaxed = below;
    }
  }
  // Kept unrounded, so `frame` gives an undecorated window's caller back exactly what was set.
  w->placed = rect;
  if (display_.wayland) {
    // no positions on Wayland: the popover is a layer surface by the panel; the main
    // window goes where the compositor puts it
    if (label == WindowLabel::popover) {
      // a layer surface takes its size from its content's request
      layer::place(w->window, rect, true);
      gtk_widget_set_size_request(gtk_bin_get_child(GTK_BIN(w->window)), width, height);
    }
    if (w->fixed_size) fix_size(w->window, width, height);
    gtk_window_resize(w->window, width, height);
    return;
  }
  // GTK drops a move of a hidden window that was shown before: keep it for the next showing
  w->hidden_frame = gtk_widget_get_visible(GTK_WIDGET(w->window)) ? std::nullopt : std::optional<Rect>(rect);
  if (w->fixed_size) fix_size(w->window, width, height);
  // This runs for a hidden window too: one never shown before takes the move now, and for the
  // others `show` repeats it from `hidden_frame`.
  gtk_window_move(w->window, static_cast<int>(std::lround(rect.x)), static_cast<int>(std::lround(rect.y)));
  gtk_window_resize(w->window, width, height);
}

void Windows::set_alpha(WindowLabel label, double alpha) {
  // The bench is told before the lookup, so also for a label without a window; an alpha of zero or
  // less is not noted.
  if (alpha > 0) bench_("alpha", label_name(label));
  if (auto* w = find(label)) gtk_widget_set_opacity(GTK_WIDGET(w->window), std::clamp(alpha, 0.0, 1.0));
}

// Transparency needs both steps: a visual with an alpha channel, and GTK not painting its own
// background. GTK does not recreate an existing GdkWindow for a new visual, so call this before
// the popover is realized. Without an RGBA visual the default one stays.
void Windows::style_popover() {
  auto* w = find(WindowLabel::popover);
  if (!w) return;
  GtkWidget* widget = GTK_WIDGET(w->window);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) gtk_widget_set_visual(widget, rgba);
  gtk_widget_set_app_paintable(widget, TRUE);
}

std::optional<PixelPoint> Monitors::pointer() const {
  // Wayland tells no application where the pointer is outside its own surfaces
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  if (!pointer) return std::nullopt;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  const double s = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  // The position is scaled by the factor of the monitor under it, as monitor bounds are: x = 500
  // at a factor of 2 gives 1000.
  return PixelPoint{x * s, y * s};
}

Monitors::~Monitors() {
  if (xwayland_display_) gdk_display_close(xwayland_display_);
}

void Monitors::watch() {
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) return;
  // added, removed, resized or rearranged; a panel's strut changes the work area
  const auto changed = G_CALLBACK(+[](GObject*, gpointer self) { static_cast<Monitors*>(self)->events_().on_monitors_changed(); });
  // Both signals share one handler, so a single rearrangement may be reported more than once.
  signals_.connect(screen, "monitors-changed", changed, this);
  signals_.connect(screen, "size-changed", changed, this);
}

std::optional<PixelRect> Monitors::xwayland_work_area(const PixelRect& bounds) {
  if (!xwayland_opened_) {
    // Set before the attempt, so a failed connection is not tried again on each lookup.
    xwayland_opened_ = true;
    const char* name = std::getenv("DISPLAY");
    if (name && *name) xwayland_display_ = gdk_display_open(name);
    // GDK may open the name with another backend; only an X11 connection is of use here, so any
    // other is closed.
    if (xwayland_display_ && !GDK_IS_X11_DISPLAY(xwayland_display_)) {
      gdk_display_close(xwayland_display_);
      xwayland_display_ = nullptr;
    }
  }
  if (!xwayland_display_) return std::nullopt;
  for (int i = 0, n = gdk_display_get_n_monitors(xwayland_display_); i < n; ++i) {
    const Monitor m = monitor_of(gdk_display_get_monitor(xwayland_display_, i));
    // The two displays share no monitor objects, so monitors are matched by exactly equal pixel
    // bounds. If XWayland describes a monitor differently, there is no match and the caller keeps
    // the work area it had.
    if (m.bounds == bounds) return m.work_area;
  }
  return std::nullopt;
}

Monitor Monitors::with_work_area(Monitor m) {
  // Wayland tells no work area; on KDE's, XWayland's window manager does
  if (display_.wayland && layer::panels_outside_layers() && m.work_area == m.bounds)
    if (const auto area = xwayland_work_area(m.bounds)) m.work_area = *area;
  return m;
}

// No value for a point outside all monitors, such as a gap between them. Not const, because the
// work area lookup may open the XWayland connection.
std::optional<Monitor> Monitors::at(PixelPoint at) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    const Monitor m = with_work_area(monitor_of(gdk_display_get_monitor(display, i)));
    if (m.bounds.contains(at.x, at.y)) return m;
  }
  return std::nullopt;
}

std::optional<Monitor> Monitors::primary() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // GDK returns null where no primary monitor is configured; the first one stands in, so there is
  // no value only without a display or monitors.
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  return with_work_area(monitor_of(monitor));
}

}  // namespace zu::gtk
