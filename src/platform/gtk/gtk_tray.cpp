// The tray icon: a StatusNotifierItem where a watcher is on the session bus, an XEmbed
// status icon for the panels that embed one otherwise.
#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/icons.hpp"
#include "product.hpp"

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace zu::gtk {
namespace {

constexpr const char* symbolic_name = "zu-rozi-symbolic";

GdkPixbuf* mark_pixbuf(const Mark& mark) {
  cairo_surface_t* surface = draw_tray_mark(mark);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, tray_icon_size, tray_icon_size);
  cairo_surface_destroy(surface);
  return pixbuf;
}

// The mark as a notifier item's pixmap: ARGB, one 32-bit big-endian word a pixel.
GVariant* mark_pixmap(const Mark& mark) {
  constexpr int icon_size = tray_icon_size;
  cairo_surface_t* surface = draw_tray_mark(mark);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<guchar> argb;
  argb.reserve(icon_size * icon_size * 4);
  for (int y = 0; y < icon_size; ++y) {
    for (int x = 0; x < icon_size; ++x) {
      const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
      for (int shift : {24, 16, 8, 0}) argb.push_back(static_cast<guchar>(pixel >> shift));
    }
  }
  cairo_surface_destroy(surface);
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
  GVariant* image = g_variant_new("(ii@ay)", icon_size, icon_size, bytes);
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &image, 1);
}

// The mark as a symbolic icon in a theme folder of our own, for hosts that draw by name.
// Hosts recolour it to their panel's text colour: GNOME as any symbolic icon, KDE through
// the colour-scheme style sheet; the others draw it in the tray mark's own colour. Its size
// is large: some hosts render an SVG at its own size and scale the image to theirs.
std::string write_symbolic_icon(const std::string& cache_dir, std::string_view path) {
  const std::string theme = cache_dir + "/icons";
  const std::string folder = theme + "/hicolor/scalable/apps";
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return {};
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%06x", tray_mark_rgb);
  std::ofstream(folder + "/" + symbolic_name + ".svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 30.001 32\" width=\"64\" height=\"64\">"
      << "<style id=\"current-color-scheme\" type=\"text/css\">.ColorScheme-Text{color:" << colour << "}</style>"
      << "<path class=\"ColorScheme-Text\" fill=\"currentColor\" d=\"" << path << "\"/></svg>\n";
  return theme;
}

std::optional<TrayRect> status_icon_rect(GtkStatusIcon* icon) {
  GdkRectangle area{};
  GdkScreen* screen = nullptr;
  if (!gtk_status_icon_is_embedded(icon) || !gtk_status_icon_get_geometry(icon, &screen, &area, nullptr))
    return std::nullopt;
  return TrayRect{Rect{double(area.x), double(area.y), double(area.width), double(area.height)}, true};
}

}  // namespace

GtkWidget* GtkPlatform::build_menu(const std::vector<MenuItem>& items) {
  GtkWidget* menu = gtk_menu_new();
  for (const MenuItem& item : items) {
    GtkWidget* entry = nullptr;
    switch (item.kind) {
      case MenuItem::Kind::separator:
        entry = gtk_separator_menu_item_new();
        break;
      case MenuItem::Kind::submenu:
        entry = gtk_menu_item_new_with_label(item.label.c_str());
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), build_menu(item.children));
        break;
      case MenuItem::Kind::item:
        entry = gtk_menu_item_new_with_label(item.label.c_str());
        g_object_set_data_full(G_OBJECT(entry), "zu-id", g_strdup(item.id.c_str()), g_free);
        signals_.connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* activated, gpointer self) {
                           auto* platform = static_cast<GtkPlatform*>(self);
                           const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(activated), "zu-id"));
                           if (id) platform->events().on_menu(id);
                         }),
                         this);
        break;
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  gtk_widget_show_all(menu);
  return menu;
}

bool GtkPlatform::create_tray(const std::vector<MenuItem>& menu, std::string* error) {
  assert_main_thread();
  tray_items_ = menu;
  tray_menu_ = build_menu(menu);
  g_object_ref_sink(tray_menu_);
  tooltip_ = std::string(product_name);
  // The item is exported for the whole run, whether a watcher is there yet or not; the
  // XEmbed icon stands in only while no watcher is on the bus, so there is never a second.
  Ref<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (bus && !create_notifier_item(bus.get(), menu, error)) notifier_item_.reset();
  const bool hosted = bus && notifier_item_ && SniTray::watcher_present(bus.get());
  if (!hosted && !show_status_icon(true, error)) return false;
  return true;
}

bool GtkPlatform::create_notifier_item(GDBusConnection* bus, const std::vector<MenuItem>& menu, std::string* error) {
  SniTray::Hooks hooks;
  // the host gives a point, not a rectangle: a zero-size one there, in logical points
  hooks.activate = [this](int x, int y) {
    TrayEvent event;
    event.rect = TrayRect{Rect{double(x), double(y), 0, 0}, false};
    tray_event(event);
  };
  hooks.context_menu = [this](int x, int y) { popup_menu_at(x, y); };
  hooks.menu = [this](const std::string& id) { events().on_menu(id); };
  hooks.scroll = [this](int delta) {
    TrayEvent event;
    event.kind = TrayEvent::Kind::scroll;
    event.delta = delta;
    tray_event(event);
  };
  hooks.watcher = [this](bool present) { watcher_changed(present); };
  notifier_item_ = std::make_unique<SniTray>(bus, std::move(hooks));
  if (!notifier_item_->start(menu, symbolic_name, write_symbolic_icon(options_.cache_dir, mark_svg_path),
                             mark_pixmap(options_.mark), error))
    return false;
  notifier_item_->set_tooltip(tooltip_);
  return true;
}

void GtkPlatform::watcher_changed(bool present) {
  if (tray_fallback_) g_source_remove(std::exchange(tray_fallback_, 0));
  if (present) {
    tray_hosted_ = true;
    show_status_icon(false, nullptr);
    return;
  }
  // a panel that restarts is back within a moment: the XEmbed icon returns only when
  // no watcher has come back after a second
  tray_fallback_ = g_timeout_add(1000, +[](gpointer self) -> gboolean {
    auto* platform = static_cast<GtkPlatform*>(self);
    platform->tray_fallback_ = 0;
    if (platform->tray_hosted_)
      std::fputs("zu-rozi: the tray host left the session bus; the icon goes to the system tray\n", stderr);
    platform->tray_hosted_ = false;
    platform->show_status_icon(true, nullptr);
    return G_SOURCE_REMOVE;
  }, this);
}

bool GtkPlatform::show_status_icon(bool shown, std::string* error) {
  if (!shown) {
    if (status_icon_) gtk_status_icon_set_visible(status_icon_.get(), FALSE);
    return true;
  }
  if (!status_icon_ && !create_status_icon(error)) return false;
  gtk_status_icon_set_tooltip_text(status_icon_.get(), tooltip_.c_str());
  return true;
}

void GtkPlatform::popup_menu_at(int x, int y) {
  if (wayland_) {
    popup_menu_surface(x, y);
    return;
  }
  // A host without a menu of its own asks for ours at a point, with no click of ours to
  // open it from: the menu opens from a one-pixel window the app puts there.
  if (!menu_anchor_) {
    menu_anchor_ = gtk_window_new(GTK_WINDOW_POPUP);
    g_object_ref_sink(menu_anchor_);
    gtk_window_set_default_size(GTK_WINDOW(menu_anchor_), 1, 1);
    signals_.connect(tray_menu_, "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer self) {
                       auto* platform = static_cast<GtkPlatform*>(self);
                       if (platform->menu_anchor_) gtk_widget_hide(platform->menu_anchor_);
                     }),
                     this);
  }
  gtk_window_move(GTK_WINDOW(menu_anchor_), x, y);
  gtk_widget_show(menu_anchor_);
  gtk_menu_popup_at_widget(GTK_MENU(tray_menu_), menu_anchor_, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                           nullptr);
}

bool GtkPlatform::create_status_icon(std::string* error) {
  GdkPixbuf* image = mark_pixbuf(options_.mark);
  if (!image) {
    if (error) *error = "could not draw the tray icon";
    return false;
  }
  status_icon_ = Ref<GtkStatusIcon>(gtk_status_icon_new_from_pixbuf(image));
  g_object_unref(image);
  gtk_status_icon_set_name(status_icon_.get(), std::string(tray_id).c_str());
  gtk_status_icon_set_title(status_icon_.get(), std::string(product_name).c_str());

  const auto on_button = +[](GtkStatusIcon* icon, GdkEventButton* event, gpointer self) -> gboolean {
    auto* platform = static_cast<GtkPlatform*>(self);
    TrayEvent tray;
    // a double click's second press is one more press; the core acts on releases
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    tray.kind = TrayEvent::Kind::click;
    tray.button = event->button == 1   ? TrayEvent::Button::primary
                  : event->button == 3 ? TrayEvent::Button::secondary
                                       : TrayEvent::Button::middle;
    tray.released = event->type == GDK_BUTTON_RELEASE;
    tray.rect = status_icon_rect(icon);
    platform->tray_event(tray);
    // the menu opens on a secondary press, never on a primary click
    if (tray.button == TrayEvent::Button::secondary && event->type == GDK_BUTTON_PRESS)
      gtk_menu_popup_at_pointer(GTK_MENU(platform->tray_menu_), reinterpret_cast<GdkEvent*>(event));
    return TRUE;
  };
  signals_.connect(status_icon_.get(), "button-press-event", G_CALLBACK(on_button), this);
  signals_.connect(status_icon_.get(), "button-release-event", G_CALLBACK(on_button), this);
  signals_.connect(status_icon_.get(), "scroll-event",
                   G_CALLBACK(+[](GtkStatusIcon* icon, GdkEventScroll* event, gpointer self) -> gboolean {
                     TrayEvent tray;
                     tray.kind = TrayEvent::Kind::scroll;
                     tray.rect = status_icon_rect(icon);
                     tray.delta = event->direction == GDK_SCROLL_UP || event->direction == GDK_SCROLL_RIGHT ? 1 : -1;
                     static_cast<GtkPlatform*>(self)->tray_event(tray);
                     return TRUE;
                   }),
                   this);
  return true;
}

bool GtkPlatform::has_tray() const { return notifier_item_ || status_icon_; }

bool GtkPlatform::tray_hosted() {
  if (notifier_item_ && tray_hosted_) return true;
  return status_icon_ && gtk_status_icon_get_visible(status_icon_.get()) && gtk_status_icon_is_embedded(status_icon_.get());
}

void GtkPlatform::set_tray_tooltip(const std::string& text) {
  tooltip_ = text;
  // plain text: a label with markup characters stays as it is
  if (status_icon_) gtk_status_icon_set_tooltip_text(status_icon_.get(), text.c_str());
  if (notifier_item_) notifier_item_->set_tooltip(text);
}

std::optional<TrayRect> GtkPlatform::tray_rect() {
  if (!status_icon_ || !gtk_status_icon_get_visible(status_icon_.get())) return std::nullopt;
  return status_icon_rect(status_icon_.get());
}

void GtkPlatform::tray_event(TrayEvent event) {
  if (event.kind == TrayEvent::Kind::click && event.released) bench("tray-click");
  events().on_tray_event(event);
}

}  // namespace zu::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
