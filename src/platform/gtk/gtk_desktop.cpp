#include "platform/gtk/gtk_desktop.hpp"

#include <gtk/gtk.h>

#include <string>

namespace zu::gtk {

namespace {

constexpr const char* a11y_schema = "org.gnome.desktop.a11y.interface";

// The theme in use: GTK_THEME overrides the setting, as GTK itself does ("Name:variant").
std::string theme_name() {
  if (const char* forced = g_getenv("GTK_THEME"); forced && *forced) {
    std::string name(forced);
    return name.substr(0, name.find(':'));
  }
  gchar* name = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-theme-name", &name, nullptr);
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

// "HighContrast", "HighContrastInverse", "Adwaita-highcontrast", "ContrastHigh"…
bool names_high_contrast(const std::string& theme) {
  gchar* folded = g_ascii_strdown(theme.c_str(), -1);
  const bool high = g_strstr_len(folded, -1, "contrast") != nullptr;
  g_free(folded);
  return high;
}

}  // namespace

bool DesktopSettings::prefers_reduced_motion() const {
  gboolean animations = TRUE;
  if (GtkSettings* settings = gtk_settings_get_default())
    g_object_get(settings, "gtk-enable-animations", &animations, nullptr);
  return !animations;
}

GSettings* DesktopSettings::a11y() {
  // GNOME's switch, read only where its schema is installed (g_settings_new aborts otherwise)
  if (a11y_looked_up_) return a11y_.get();
  a11y_looked_up_ = true;
  if (GSettingsSchemaSource* source = g_settings_schema_source_get_default()) {
    if (GSettingsSchema* schema = g_settings_schema_source_lookup(source, a11y_schema, TRUE)) {
      if (g_settings_schema_has_key(schema, "high-contrast")) a11y_ = Ref<GSettings>(g_settings_new(a11y_schema));
      g_settings_schema_unref(schema);
    }
  }
  return a11y_.get();
}

DesktopFacts DesktopSettings::facts() {
  DesktopFacts facts;
  facts.host_name = g_get_host_name();
  facts.high_contrast = names_high_contrast(theme_name()) ||
                        (a11y() && g_settings_get_boolean(a11y(), "high-contrast"));
  return facts;
}

void DesktopSettings::watch() {
  const auto changed =
      G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) { static_cast<DesktopSettings*>(self)->events_().on_desktop_changed(); });
  if (GtkSettings* settings = gtk_settings_get_default()) signals_.connect(settings, "notify::gtk-theme-name", changed, this);
  if (GSettings* settings = a11y()) {
    const auto key_changed = G_CALLBACK(
        +[](GSettings*, gchar*, gpointer self) { static_cast<DesktopSettings*>(self)->events_().on_desktop_changed(); });
    signals_.connect(settings, "changed::high-contrast", key_changed, this);
  }
}

}  // namespace zu::gtk
