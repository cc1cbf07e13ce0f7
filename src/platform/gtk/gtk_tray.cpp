// The tray icon as an XEmbed status icon, for panels that embed one.
#include <cmath>

#include "lib/app.hpp"
#include "lib/config.hpp"
#include "lib/mark.hpp"
#include "platform/gtk/gtk_platform.hpp"

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace zu::gtk {
namespace {

constexpr int icon_size = 44;
constexpr double mark_box = 30;

// The product mark in `rgba`, filling the central 30 × 30 pixels of a 44 × 44 image.
GdkPixbuf* render_mark(const GdkRGBA& rgba) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon_size, icon_size);
  cairo_t* cr = cairo_create(surface);
  const double scale = mark_box / std::max(mark_width, mark_height);
  cairo_translate(cr, (icon_size - mark_width * scale) / 2, (icon_size - mark_height * scale) / 2);
  cairo_scale(cr, scale, scale);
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
  gdk_cairo_set_source_rgba(cr, &rgba);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_destroy(cr);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, icon_size, icon_size);
  cairo_surface_destroy(surface);
  return pixbuf;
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
        g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* activated, gpointer self) {
                           auto* platform = static_cast<GtkPlatform*>(self);
                           const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(activated), "zu-id"));
                           if (platform->app_ && id) platform->app_->on_menu(id);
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
  tray_menu_ = build_menu(menu);
  g_object_ref_sink(tray_menu_);
  GdkPixbuf* image = render_mark(GdkRGBA{0, 0, 0, 1});
  if (!image) {
    if (error) *error = "could not draw the tray icon";
    return false;
  }
  status_icon_ = Ref<GtkStatusIcon>(gtk_status_icon_new_from_pixbuf(image));
  g_object_unref(image);
  gtk_status_icon_set_name(status_icon_.get(), std::string(tray_id).c_str());
  gtk_status_icon_set_title(status_icon_.get(), std::string(product_name).c_str());
  set_tray_tooltip(std::string(product_name));

  const auto on_button = +[](GtkStatusIcon* icon, GdkEventButton* event, gpointer self) -> gboolean {
    auto* platform = static_cast<GtkPlatform*>(self);
    TrayEvent tray;
    tray.kind = event->type == GDK_2BUTTON_PRESS ? TrayEvent::Kind::double_click : TrayEvent::Kind::click;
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
  g_signal_connect(status_icon_.get(), "button-press-event", G_CALLBACK(on_button), this);
  g_signal_connect(status_icon_.get(), "button-release-event", G_CALLBACK(on_button), this);
  gtk_status_icon_set_visible(status_icon_.get(), TRUE);
  return true;
}

bool GtkPlatform::has_tray() const { return static_cast<bool>(status_icon_); }

void GtkPlatform::set_tray_tooltip(const std::string& text) {
  tooltip_ = text;
  // plain text: a label with markup characters stays as it is
  if (status_icon_) gtk_status_icon_set_tooltip_text(status_icon_.get(), text.c_str());
}

std::optional<TrayRect> GtkPlatform::tray_rect() {
  return status_icon_ ? status_icon_rect(status_icon_.get()) : std::nullopt;
}

void GtkPlatform::tray_event(TrayEvent event) {
  if (app_) app_->on_tray_event(event);
}

}  // namespace zu::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
