// Windows: creating them, their frames and size hints, alpha, the popover's card style,
// the monitors and the windows' icon.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gdk/gdkx.h>

#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/icons.hpp"
#include "product.hpp"

namespace zu::gtk {
namespace {

// The user cannot resize it: its hints allow exactly this size.
void fix_size(GtkWindow* window, int width, int height) {
  GdkGeometry hints{};
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

bool has_state(GtkWindow* window, GdkWindowState state) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && (gdk_window_get_state(gdk) & state) != 0;
}

Monitor monitor_of(GdkMonitor* monitor) {
  GdkRectangle geometry, work;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  const double s = gdk_monitor_get_scale_factor(monitor);
  const auto physical = [s](const GdkRectangle& r) { return Rect{r.x * s, r.y * s, r.width * s, r.height * s}; };
  return {physical(geometry), physical(work), s};
}

}  // namespace

void set_default_window_icon(const Mark& mark) {
  const std::string name(app_id);
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name.c_str())) {
    gtk_window_set_default_icon_name(name.c_str());
    return;
  }
  GList* icons = nullptr;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    cairo_surface_t* surface = draw_app_icon(mark, size);
    icons = g_list_append(icons, gdk_pixbuf_get_from_surface(surface, 0, 0, size, size));
    cairo_surface_destroy(surface);
  }
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

GtkPlatform::Window* GtkPlatform::find(WindowLabel label) {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

const GtkPlatform::Window* GtkPlatform::find(WindowLabel label) const {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

bool GtkPlatform::create_window(const WindowSpec& spec, std::string* error) {
  assert_main_thread();
  GtkWidget* widget = gtk_application_window_new(application_.get());
  if (!widget) {
    if (error) *error = "could not create the window `" + std::string(label_name(spec.label)) + "`";
    return false;
  }
  if (windows_.empty()) {
    watch_monitors();
    watch_desktop();
  }
  GtkWindow* window = GTK_WINDOW(widget);
  if (wayland_ && spec.label == WindowLabel::popover) layer_init(window, true);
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

  WebKitWebView* view = create_view(spec.label);
  GtkWidget* stack = gtk_stack_new();
  // the window's size is the page's: the message, when it shows, makes do with it
  gtk_stack_set_homogeneous(GTK_STACK(stack), FALSE);
  gtk_stack_add_named(GTK_STACK(stack), GTK_WIDGET(view), "page");
  gtk_stack_add_named(GTK_STACK(stack), fault_message(), "fault");
  gtk_container_add(GTK_CONTAINER(window), stack);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_show(stack);
  gtk_stack_set_visible_child_name(GTK_STACK(stack), "page");

  g_object_set_data(G_OBJECT(window), "zu-label", GINT_TO_POINTER(static_cast<int>(spec.label)));
  signals_.connect(window, "map-event", G_CALLBACK(+[](GtkWidget* shown, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<GtkPlatform*>(self)->events().on_visibility_changed(label_of(shown), true);
                     return FALSE;
                   }),
                   this);
  signals_.connect(window, "unmap-event", G_CALLBACK(+[](GtkWidget* hidden, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<GtkPlatform*>(self)->events().on_visibility_changed(label_of(hidden), false);
                     return FALSE;
                   }),
                   this);
  // the main window is never destroyed: closing it is the core's to decide
  if (spec.label == WindowLabel::main)
    signals_.connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* closed, GdkEvent*, gpointer self) -> gboolean {
                       static_cast<GtkPlatform*>(self)->events().on_close_requested(label_of(closed));
                       return TRUE;
                     }),
                     this);
  if (spec.label == WindowLabel::popover) {
    signals_.connect(window, "focus-out-event", G_CALLBACK(+[](GtkWidget* left, GdkEvent*, gpointer self) -> gboolean {
                       static_cast<GtkPlatform*>(self)->events().on_focus_lost(label_of(left));
                       return FALSE;
                     }),
                     this);
    // Panels take no focus, and some window managers move none on a click on the desktop:
    // the popover holds the pointer while it shows, and a press outside it is a click away.
    // Under XWayland a grab would hold the pointer over X11 windows only, and at times it kept
    // GNOME's top bar from getting the click on the icon: there the catcher alone takes the
    // presses outside the popover, on the compositor's own surfaces and on other windows alike.
    if (wayland_ || xwayland_) {
      signals_.connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         static_cast<GtkPlatform*>(self)->show_click_catcher(true);
                         return FALSE;
                       }),
                       this);
      signals_.connect(window, "unmap-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         static_cast<GtkPlatform*>(self)->show_click_catcher(false);
                         return FALSE;
                       }),
                       this);
    }
    if (!wayland_ && !xwayland_) {
      gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK);
      signals_.connect(window, "map-event", G_CALLBACK(+[](GtkWidget* shown, GdkEvent*, gpointer self) -> gboolean {
                         static_cast<GtkPlatform*>(self)->grab_pointer(shown, 20);
                         return FALSE;
                       }),
                       this);
      signals_.connect(window, "unmap-event", G_CALLBACK(+[](GtkWidget* hidden, GdkEvent*, gpointer self) -> gboolean {
                         auto* platform = static_cast<GtkPlatform*>(self);
                         if (platform->grab_retry_) g_source_remove(std::exchange(platform->grab_retry_, 0));
                         platform->outside_press_ = false;
                         gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(hidden)));
                         return FALSE;
                       }),
                       this);
      signals_.connect(window, "button-press-event",
                       G_CALLBACK(+[](GtkWidget* popover, GdkEventButton* event, gpointer self) -> gboolean {
                         // the press may be reported on another of our windows (the icon): by the screen
                         int x = 0;
                         int y = 0;
                         gdk_window_get_origin(gtk_widget_get_window(popover), &x, &y);
                         const bool outside = event->x_root < x || event->y_root < y ||
                                              event->x_root >= x + gtk_widget_get_allocated_width(popover) ||
                                              event->y_root >= y + gtk_widget_get_allocated_height(popover);
                         if (!outside) return FALSE;
                         auto* platform = static_cast<GtkPlatform*>(self);
                         // a press on the tray icon is the icon's own: it closes the popover
                         if (const auto icon = platform->tray_rect()) {
                           const Rect& r = icon->rect;
                           if (event->button == 1 && event->x_root >= r.x && event->x_root < r.x + r.width &&
                               event->y_root >= r.y && event->y_root < r.y + r.height) {
                             TrayEvent press;
                             press.released = false;
                             press.rect = icon;
                             platform->bench("tray-click");
                             platform->tray_event(press);
                             return TRUE;
                           }
                         }
                         // It hides once the button is up, the click whole inside the grab: the
                         // window under the pointer (a panel's icon) sees neither half, as with a
                         // menu, and cannot take the release for a click that opens it again.
                         platform->outside_press_ = true;
                         return TRUE;
                       }),
                       this);
      gtk_widget_add_events(widget, GDK_BUTTON_RELEASE_MASK);
      const auto click_ended = G_CALLBACK(+[](GtkWidget* popover, GdkEvent*, gpointer self) -> gboolean {
        auto* platform = static_cast<GtkPlatform*>(self);
        if (!std::exchange(platform->outside_press_, false)) return FALSE;
        platform->events().on_focus_lost(label_of(popover));
        return TRUE;
      });
      signals_.connect(window, "button-release-event", click_ended, this);
      signals_.connect(window, "grab-broken-event", click_ended, this);
    }
  }

  Window& created = windows_[spec.label] =
      Window{window,       view, GTK_STACK(stack), spec.min_size, false, std::nullopt, std::nullopt, !spec.resizable,
             options_.base_url + spec.path, {}, false, false};
  // The page on screen loads first; the hidden window's waits until it has painted, or
  // until nothing else is loading, so the two do not slow each other down.
  if (spec.visible) {
    load(created);
    gtk_window_present(window);
  } else {
    queue_waiting_pages();
  }
  return true;
}

void GtkPlatform::watch_monitors() {
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) return;
  // added, removed, resized or rearranged; a panel's strut changes the work area
  const auto changed = G_CALLBACK(+[](GObject*, gpointer self) { static_cast<GtkPlatform*>(self)->events().on_monitors_changed(); });
  signals_.connect(screen, "monitors-changed", changed, this);
  signals_.connect(screen, "size-changed", changed, this);
}

void GtkPlatform::grab_pointer(GtkWidget* popover, int tries_left) {
  GdkWindow* window = gtk_widget_get_window(popover);
  if (!window || !gtk_widget_get_mapped(popover)) return;
  const GdkGrabStatus status = gdk_seat_grab(gdk_display_get_default_seat(gtk_widget_get_display(popover)), window,
                                             GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr);
  // another client may still hold the pointer for a moment (the panel, for the click
  // that opened the popover): try again shortly
  if (status == GDK_GRAB_SUCCESS || tries_left <= 0) return;
  if (grab_retry_) g_source_remove(grab_retry_);
  struct Retry {
    GtkPlatform* platform;
    GtkWidget* popover;
    int tries_left;
  };
  grab_retry_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, 50,
      +[](gpointer data) -> gboolean {
        auto* retry = static_cast<Retry*>(data);
        retry->platform->grab_retry_ = 0;
        retry->platform->grab_pointer(retry->popover, retry->tries_left);
        return G_SOURCE_REMOVE;
      },
      new Retry{this, popover, tries_left - 1}, +[](gpointer data) { delete static_cast<Retry*>(data); });
}

bool GtkPlatform::has_window(WindowLabel label) const { return find(label) != nullptr; }

void GtkPlatform::show(WindowLabel label) {
  assert_main_thread();
  auto* w = find(label);
  if (!w) return;
  load(*w);
  const auto pending = std::exchange(w->hidden_frame, std::nullopt);
  gtk_widget_show(GTK_WIDGET(w->window));
  // a frame set while hidden is applied once the window is back
  if (pending) set_frame(label, *pending);
}

void GtkPlatform::hide(WindowLabel label) {
  assert_main_thread();
  if (auto* w = find(label)) gtk_widget_hide(GTK_WIDGET(w->window));
}

void GtkPlatform::focus(WindowLabel label) {
  assert_main_thread();
  auto* w = find(label);
  if (!w) return;
  gtk_window_present(w->window);
  // the keys go to the page, which moves its own focus from there
  GtkWidget* view = GTK_WIDGET(w->view);
  if (view && w->stack && gtk_stack_get_visible_child(w->stack) == view) gtk_widget_grab_focus(view);
}

void GtkPlatform::minimize(WindowLabel label) {
  assert_main_thread();
  if (auto* w = find(label)) gtk_window_iconify(w->window);
}

void GtkPlatform::unminimize(WindowLabel label) {
  assert_main_thread();
  if (auto* w = find(label)) gtk_window_deiconify(w->window);
}

std::optional<bool> GtkPlatform::visible(WindowLabel label) {
  const auto* w = find(label);
  if (!w) return std::nullopt;
  return gtk_widget_get_visible(GTK_WIDGET(w->window)) != FALSE;
}

std::optional<bool> GtkPlatform::minimized(WindowLabel label) {
  const auto* w = find(label);
  if (!w) return std::nullopt;
  return has_state(w->window, GDK_WINDOW_STATE_ICONIFIED);
}

std::optional<bool> GtkPlatform::fullscreen(WindowLabel label) {
  const auto* w = find(label);
  if (!w) return std::nullopt;
  return has_state(w->window, GDK_WINDOW_STATE_FULLSCREEN);
}

std::optional<Rect> GtkPlatform::frame(WindowLabel label) {
  const auto* w = find(label);
  if (!w) return std::nullopt;
  if (w->hidden_frame) return w->hidden_frame;
  // only we move a window without decorations, and the window manager may not have
  // confirmed our last move yet: what we set is where it is
  if (w->placed && !gtk_window_get_decorated(w->window)) return w->placed;
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(w->window, &x, &y);
  gtk_window_get_size(w->window, &width, &height);
  return Rect{double(x), double(y), double(width), double(height)};
}

void GtkPlatform::set_frame(WindowLabel label, const Rect& rect) {
  assert_main_thread();
  auto* w = find(label);
  if (!w) return;
  if (options_.bench) {
    char detail[96];
    std::snprintf(detail, sizeof detail, "%s %.1f %.1f %.1f %.1f", std::string(label_name(label)).c_str(), rect.x,
                  rect.y, rect.width, rect.height);
    bench("frame", detail);
  }
  const int width = std::max(1, static_cast<int>(std::lround(rect.width)));
  const int height = std::max(1, static_cast<int>(std::lround(rect.height)));
  // a morph passes the main window through sizes below its minimum
  if (w->min_size) {
    const bool below = width < w->min_size->first || height < w->min_size->second;
    if (below != w->min_size_relaxed) {
      GdkGeometry hints{};
      hints.min_width = below ? 1 : static_cast<int>(w->min_size->first);
      hints.min_height = below ? 1 : static_cast<int>(w->min_size->second);
      gtk_window_set_geometry_hints(w->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
      w->min_size_relaxed = below;
    }
  }
  w->placed = rect;
  if (wayland_) {
    // no positions on Wayland: the popover is a layer surface by the panel; the main
    // window goes where the compositor puts it
    if (label == WindowLabel::popover) {
      // a layer surface takes its size from its content's request
      layer_place(w->window, rect, true);
      gtk_widget_set_size_request(GTK_WIDGET(w->view), width, height);
    }
    if (w->fixed_size) fix_size(w->window, width, height);
    gtk_window_resize(w->window, width, height);
    return;
  }
  // GTK drops a move of a hidden window that was shown before: keep it for the next showing
  w->hidden_frame = gtk_widget_get_visible(GTK_WIDGET(w->window)) ? std::nullopt : std::optional<Rect>(rect);
  if (w->fixed_size) fix_size(w->window, width, height);
  gtk_window_move(w->window, static_cast<int>(std::lround(rect.x)), static_cast<int>(std::lround(rect.y)));
  gtk_window_resize(w->window, width, height);
}

void GtkPlatform::set_alpha(WindowLabel label, double alpha) {
  assert_main_thread();
  if (alpha > 0) bench("alpha", label_name(label));
  if (auto* w = find(label)) gtk_widget_set_opacity(GTK_WIDGET(w->window), std::clamp(alpha, 0.0, 1.0));
}

void GtkPlatform::style_popover() {
  assert_main_thread();
  auto* w = find(WindowLabel::popover);
  if (!w) return;
  GtkWidget* widget = GTK_WIDGET(w->window);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) gtk_widget_set_visual(widget, rgba);
  gtk_widget_set_app_paintable(widget, TRUE);
}

std::optional<std::pair<double, double>> GtkPlatform::pointer_position() {
  // Wayland tells no application where the pointer is outside its own surfaces
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  if (!pointer) return std::nullopt;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  const double s = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  return std::pair{x * s, y * s};
}

std::optional<Rect> GtkPlatform::xwayland_work_area(const Rect& bounds) {
  if (!xwayland_opened_) {
    xwayland_opened_ = true;
    const char* name = std::getenv("DISPLAY");
    if (name && *name) xwayland_display_ = gdk_display_open(name);
    if (xwayland_display_ && !GDK_IS_X11_DISPLAY(xwayland_display_)) {
      gdk_display_close(xwayland_display_);
      xwayland_display_ = nullptr;
    }
  }
  if (!xwayland_display_) return std::nullopt;
  for (int i = 0, n = gdk_display_get_n_monitors(xwayland_display_); i < n; ++i) {
    const Monitor m = monitor_of(gdk_display_get_monitor(xwayland_display_, i));
    if (m.bounds == bounds) return m.work_area;
  }
  return std::nullopt;
}

Monitor GtkPlatform::with_work_area(Monitor m) {
  // Wayland tells no work area; on KDE's, XWayland's window manager does
  if (wayland_ && panels_outside_layers_ && m.work_area == m.bounds)
    if (const auto area = xwayland_work_area(m.bounds)) m.work_area = *area;
  return m;
}

std::optional<Monitor> GtkPlatform::monitor_at(double x, double y) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    const Monitor m = with_work_area(monitor_of(gdk_display_get_monitor(display, i)));
    const Rect& b = m.bounds;
    if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return m;
  }
  return std::nullopt;
}

std::optional<Monitor> GtkPlatform::primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  return with_work_area(monitor_of(monitor));
}

}  // namespace zu::gtk
