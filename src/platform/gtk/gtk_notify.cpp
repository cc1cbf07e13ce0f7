#include "platform/gtk/gtk_notify.hpp"

#include <memory>
#include "platform/gtk/icons.hpp"
#include "product.hpp"

namespace zu::gtk {
namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* service_path = "/org/freedesktop/Notifications";

struct Pending {
  Notifications* owner;
  std::string action;
};

}  // namespace

void Notifications::notify(const Notification& notification) {
  if (!bus_) {
    bus_ = Ref<GDBusConnection>(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus_) return;
    cancel_ = Ref<GCancellable>(g_cancellable_new());
    // from any sender: the service's unique name changes when it restarts
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_.get(), nullptr, service, nullptr, service_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char* signal, GVariant* parameters,
           gpointer self) { static_cast<Notifications*>(self)->signal(signal, parameters); },
        this, nullptr);
  }
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (!notification.action.empty()) {
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "Open");
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(std::string(app_id).c_str()));
  const std::string name(product_name), image = icon();
  g_dbus_connection_call(
      bus_.get(), service, service_path, service, "Notify",
      g_variant_new("(susssasa{sv}i)", name.c_str(), 0u, image.c_str(), notification.title.c_str(),
                    notification.body.c_str(), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, cancel_.get(),
      [](GObject* bus, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
        if (!reply) {
          // no service on this desktop, or the run ended first: nothing shows, as with any
          // desktop operation that cannot take place
          g_error_free(error);
          return;
        }
        guint32 id = 0;
        g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
        pending->owner->shown(id, std::move(pending->action));
      },
      new Pending{this, notification.action});
}

std::string Notifications::icon() {
  // installed, the theme has the app's icon by name; run from the build folder, a picture
  // of it in the cache stands in, so that the notification does not show a missing image
  const std::string name(app_id);
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name.c_str())) return name;
  const std::string file = options_.cache_dir + "/" + name + ".png";
  if (g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) return file;
  if (g_mkdir_with_parents(options_.cache_dir.c_str(), 0700) != 0) return name;
  cairo_surface_t* surface = draw_app_icon(options_.mark, 128);
  const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written ? file : name;
}

void Notifications::shown(guint32 id, std::string action) {
  if (!action.empty()) shown_[id] = std::move(action);
}

void Notifications::signal(const char* signal, GVariant* parameters) {
  if (g_str_equal(signal, "ActionInvoked") && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 id = 0;
    const char* key = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &key);
    const auto it = shown_.find(id);
    if (it == shown_.end() || !g_str_equal(key, "default") || !events_.live()) return;
    const std::string action = it->second;
    events_().on_notification(action);
  } else if (g_str_equal(signal, "NotificationClosed") && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 id = 0, reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    shown_.erase(id);
  }
}

void Notifications::stop() {
  if (cancel_) g_cancellable_cancel(cancel_.get());
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), std::exchange(subscription_, 0));
  shown_.clear();
}

}  // namespace zu::gtk
