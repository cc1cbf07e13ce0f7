#include "platform/gtk/gtk_tray.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>

#include <gdk/gdkx.h>

#include "platform/gtk/gtk_sni.hpp"
#include "platform/gtk/icons.hpp"
#include "product.hpp"


namespace zu::gtk {
namespace {

// The symbolic icon's theme name.
std::string symbolic_name() { return std::string(program) + "-symbolic"; }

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
  std::ofstream(folder + "/" + symbolic_name() + ".svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << mark_svg_view_box << "\" width=\"64\" height=\"64\">"
      << "<style id=\"current-color-scheme\" type=\"text/css\">.ColorScheme-Text{color:" << colour << "}</style>"
      << "<path class=\"ColorScheme-Text\" fill=\"currentColor\" d=\"" << path << "\"/></svg>\n";
  return theme;
}

}  // namespace

Tray::Tray(const Options& options, const DisplayKind& display, const Events& events, const Bench& bench)
    : options_(options), display_(display), events_(events), bench_(bench) {}

Tray::~Tray() { stop(); }

TrayHooks Tray::hooks() {
  return {[this](const TrayEvent& event) { report(event); }, [this](const std::string& id) { events_().on_menu(id); }};
}

void Tray::report(const TrayEvent& event) {
  if (event.kind == TrayEvent::Kind::click && event.released) bench_("tray-click");
  events_().on_tray_event(event);
}

bool Tray::create(const std::vector<MenuItem>& menu, std::string* error) {
  menu_ = make_tray_menu(display_, menu, hooks());
  tooltip_ = std::string(product_name);
  // The item is exported for the whole run, whether a watcher is there yet or not; the
  // XEmbed icon stands in only while no watcher is on the bus, so there is never a second.
  Ref<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (bus && !create_notifier_item(bus.get(), menu, error)) notifier_item_.reset();
  const bool watched = bus && notifier_item_ && SniTray::watcher_present(bus.get());
  if (!watched && !show_xembed_icon(true, error)) return false;
  return true;
}

bool Tray::create_notifier_item(GDBusConnection* bus, const std::vector<MenuItem>& menu, std::string* error) {
  SniTray::Hooks hooks;
  // the host gives a point, not a rectangle: a zero-size one there, in logical points
  hooks.activate = [this](int x, int y) {
    TrayEvent event;
    event.rect = TrayRect{Rect{double(x), double(y), 0, 0}};
    report(event);
  };
  hooks.context_menu = [this](int x, int y) { menu_->popup_at(x, y); };
  hooks.menu = [this](const std::string& id) { events_().on_menu(id); };
  hooks.scroll = [this](int delta) {
    TrayEvent event;
    event.kind = TrayEvent::Kind::scroll;
    event.delta = delta;
    report(event);
  };
  hooks.watcher = [this](bool present) { watcher_changed(present); };
  notifier_item_ = std::make_unique<SniTray>(bus, std::move(hooks));
  if (!notifier_item_->start(menu, symbolic_name(), write_symbolic_icon(options_.cache_dir, mark_svg_path),
                             mark_pixmap(options_.mark), error))
    return false;
  notifier_item_->set_tooltip(tooltip_);
  return true;
}

void Tray::watcher_changed(bool present) {
  if (xembed_fallback_) g_source_remove(std::exchange(xembed_fallback_, 0));
  if (present) {
    watcher_had_it_ = true;
    show_xembed_icon(false, nullptr);
    return;
  }
  // a panel that restarts is back within a moment: the XEmbed icon returns only when
  // no watcher has come back after a second
  xembed_fallback_ = g_timeout_add(1000, +[](gpointer self) -> gboolean {
    auto* tray = static_cast<Tray*>(self);
    tray->xembed_fallback_ = 0;
    if (tray->watcher_had_it_)
      std::fprintf(stderr, "%s: the tray host left the session bus; the icon goes to the system tray\n",
                   std::string(program).c_str());
    tray->watcher_had_it_ = false;
    tray->show_xembed_icon(true, nullptr);
    return G_SOURCE_REMOVE;
  }, this);
}

bool Tray::show_xembed_icon(bool shown, std::string* error) {
  if (!shown) {
    if (xembed_icon_) xembed_icon_->set_shown(false);
    return true;
  }
  // XEmbed is X11's: on a Wayland display a status icon has nowhere to go, and only
  // complains (a critical on stderr) as it is made
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return true;
  if (!xembed_icon_) {
    GdkPixbuf* image = mark_pixbuf(options_.mark);
    if (!image) {
      if (error) *error = "could not draw the tray icon";
      return false;
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkStatusIcon* icon = gtk_status_icon_new_from_pixbuf(image);
    gtk_status_icon_set_name(icon, std::string(tray_id).c_str());
    gtk_status_icon_set_title(icon, std::string(product_name).c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(image);
    xembed_icon_ = std::make_unique<XEmbedIcon>(icon, hooks(), *menu_);
  }
  xembed_icon_->set_tooltip(tooltip_);
  xembed_icon_->set_shown(true);
  return true;
}

bool Tray::hosted() const {
  if (notifier_item_ && watcher_had_it_) return true;
  return xembed_icon_ && xembed_icon_->hosted();
}

void Tray::set_tooltip(const std::string& text) {
  tooltip_ = text;
  if (xembed_icon_) xembed_icon_->set_tooltip(text);
  if (notifier_item_) notifier_item_->set_tooltip(text);
}

std::optional<TrayRect> Tray::rect() const { return xembed_icon_ ? xembed_icon_->rect() : std::nullopt; }

void Tray::stop() {
  if (xembed_fallback_) g_source_remove(std::exchange(xembed_fallback_, 0));
  notifier_item_.reset();
  xembed_icon_.reset();
  menu_.reset();
}

}  // namespace zu::gtk
