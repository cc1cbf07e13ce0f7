// The XEmbed icon, for the panels that embed one (trayer, tint2, mate-panel's notification area).
#include "platform/gtk/gtk_tray.hpp"

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace zu::gtk {
namespace {

std::optional<TrayRect> status_icon_rect(GtkStatusIcon* icon) {
  GdkRectangle area{};
  GdkScreen* screen = nullptr;
  if (!gtk_status_icon_is_embedded(icon) || !gtk_status_icon_get_geometry(icon, &screen, &area, nullptr))
    return std::nullopt;
  return TrayRect{PixelRect{double(area.x), double(area.y), double(area.width), double(area.height)}};
}

}  // namespace

XEmbedIcon::XEmbedIcon(GtkStatusIcon* icon, TrayHooks hooks, TrayMenu& menu)
    : icon_(icon), hooks_(std::move(hooks)), menu_(menu) {
  const auto on_button = +[](GtkStatusIcon* icon, GdkEventButton* event, gpointer self) -> gboolean {
    auto* xembed = static_cast<XEmbedIcon*>(self);
    // a double click's second press is one more press; the core acts on releases
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    TrayEvent tray;
    tray.kind = TrayEvent::Kind::click;
    tray.button = event->button == 1   ? TrayEvent::Button::primary
                  : event->button == 3 ? TrayEvent::Button::secondary
                                       : TrayEvent::Button::middle;
    tray.released = event->type == GDK_BUTTON_RELEASE;
    tray.rect = status_icon_rect(icon);
    xembed->hooks_.event(tray);
    // the menu opens on a secondary press, never on a primary click
    if (tray.button == TrayEvent::Button::secondary && event->type == GDK_BUTTON_PRESS)
      xembed->menu_.popup_for(reinterpret_cast<GdkEvent*>(event));
    return TRUE;
  };
  signals_.connect(icon_.get(), "button-press-event", G_CALLBACK(on_button), this);
  signals_.connect(icon_.get(), "button-release-event", G_CALLBACK(on_button), this);
  signals_.connect(icon_.get(), "scroll-event",
                   G_CALLBACK(+[](GtkStatusIcon* icon, GdkEventScroll* event, gpointer self) -> gboolean {
                     TrayEvent tray;
                     tray.kind = TrayEvent::Kind::scroll;
                     tray.rect = status_icon_rect(icon);
                     tray.delta = event->direction == GDK_SCROLL_UP || event->direction == GDK_SCROLL_RIGHT ? 1 : -1;
                     static_cast<XEmbedIcon*>(self)->hooks_.event(tray);
                     return TRUE;
                   }),
                   this);
}

void XEmbedIcon::set_tooltip(const std::string& text) {
  // plain text: a label with markup characters stays as it is
  gtk_status_icon_set_tooltip_text(icon_.get(), text.c_str());
}

void XEmbedIcon::set_shown(bool shown) { gtk_status_icon_set_visible(icon_.get(), shown); }

bool XEmbedIcon::hosted() const {
  return gtk_status_icon_get_visible(icon_.get()) && gtk_status_icon_is_embedded(icon_.get());
}

std::optional<TrayRect> XEmbedIcon::rect() const {
  if (!gtk_status_icon_get_visible(icon_.get())) return std::nullopt;
  return status_icon_rect(icon_.get());
}

}  // namespace zu::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
