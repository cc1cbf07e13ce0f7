#pragma once

// Notifications: shown by the desktop's notification service on the session bus, and a
// click on one reported back. GNotification would need the app's menu entry installed and
// its actions exported; the service's own interface needs neither.

#include <gio/gio.h>

#include <map>
#include <string>

#include "platform/gtk/gobject.hpp"
#include "platform/gtk/gtk_common.hpp"

namespace zu::gtk {

class Notifications {
 public:
  Notifications(const Options& options, const Events& events) : options_(options), events_(events) {}
  ~Notifications() { stop(); }
  Notifications(const Notifications&) = delete;
  Notifications& operator=(const Notifications&) = delete;

  void notify(const Notification& notification);
  // Replies still to come are dropped, and clicks no longer reported.
  void stop();

 private:
  std::string icon();
  void shown(guint32 id, std::string action);
  void signal(const char* name, GVariant* parameters);

  const Options& options_;
  const Events& events_;
  Ref<GDBusConnection> bus_;            // the session bus, once a notification went out
  guint subscription_ = 0;              // the service's signals, while subscribed
  Ref<GCancellable> cancel_;            // replies still to come
  std::map<guint32, std::string> shown_;  // by id: what a click asks for
};

}  // namespace zu::gtk
