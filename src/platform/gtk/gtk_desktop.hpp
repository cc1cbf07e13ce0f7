#pragma once

// What the desktop's own settings ask of the app: reduced motion, high contrast, and the
// computer's name, with a report when one of them changes.

#include <gio/gio.h>

#include "lib/desktop.hpp"
#include "platform/gtk/gobject.hpp"
#include "platform/gtk/gtk_common.hpp"

namespace zu::gtk {

class DesktopSettings {
 public:
  explicit DesktopSettings(const Events& events) : events_(events) {}
  DesktopSettings(const DesktopSettings&) = delete;
  DesktopSettings& operator=(const DesktopSettings&) = delete;

  bool prefers_reduced_motion() const;
  DesktopFacts facts();
  // A change of theme or of the accessibility switch is reported as `on_desktop_changed`.
  void watch();
  void stop() { signals_.disconnect_all(); }

 private:
  GSettings* a11y();  // looked up once; none where the schema is missing

  const Events& events_;
  Signals signals_;
  Ref<GSettings> a11y_;  // GNOME's accessibility switches, where installed
  bool a11y_looked_up_ = false;
};

}  // namespace zu::gtk
