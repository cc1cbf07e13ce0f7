// A minimal notification service for the desktop suite: it owns
// org.freedesktop.Notifications on the session bus, shows nothing, and reports on stdout,
// one line each:
//   owned                                   once the name is ours (start the app after this)
//   notify ID APP<TAB>SUMMARY<TAB>BODY<TAB>ACTIONS<TAB>DESKTOP-ENTRY
//                                           a notification arrived (ACTIONS: its keys and
//                                           labels joined by commas)
// The test clicks one by calling io.zu.TestNotifications.Activate(u id, s key) on the same
// object, which sends ActionInvoked as a real service does when the user clicks it.
// It ends with status 0 on SIGTERM or SIGINT, and with status 1 when it cannot own the name.
#include <string.h>

#include "bus_service.h"

static const char service_xml[] =
    "<node>"
    "  <interface name='org.freedesktop.Notifications'>"
    "    <method name='Notify'>"
    "      <arg name='app_name' type='s' direction='in'/><arg name='replaces_id' type='u' direction='in'/>"
    "      <arg name='app_icon' type='s' direction='in'/><arg name='summary' type='s' direction='in'/>"
    "      <arg name='body' type='s' direction='in'/><arg name='actions' type='as' direction='in'/>"
    "      <arg name='hints' type='a{sv}' direction='in'/><arg name='expire_timeout' type='i' direction='in'/>"
    "      <arg name='id' type='u' direction='out'/>"
    "    </method>"
    "    <method name='CloseNotification'><arg name='id' type='u' direction='in'/></method>"
    "    <method name='GetCapabilities'><arg name='capabilities' type='as' direction='out'/></method>"
    "    <method name='GetServerInformation'>"
    "      <arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "      <arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "    </method>"
    "    <signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    "    <signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    "  </interface>"
    "  <interface name='io.zu.TestNotifications'>"
    "    <method name='Activate'><arg name='id' type='u' direction='in'/><arg name='key' type='s' direction='in'/></method>"
    "  </interface>"
    "</node>";

static guint32 last_id;

static void emit(const char *signal, GVariant *parameters) {
  g_dbus_connection_emit_signal(bus, NULL, "/org/freedesktop/Notifications", "org.freedesktop.Notifications", signal,
                                parameters, NULL);
}

static void on_method(GDBusConnection *connection, const char *sender, const char *path, const char *interface,
                      const char *method, GVariant *parameters, GDBusMethodInvocation *invocation, gpointer data) {
  (void)connection;
  (void)sender;
  (void)path;
  (void)data;
  if (strcmp(interface, "io.zu.TestNotifications") == 0) {
    guint32 id = 0;
    const char *key = NULL;
    g_variant_get(parameters, "(u&s)", &id, &key);
    emit("ActionInvoked", g_variant_new("(us)", id, key));
    emit("NotificationClosed", g_variant_new("(uu)", id, 2u));
    g_dbus_method_invocation_return_value(invocation, NULL);
  } else if (strcmp(method, "Notify") == 0) {
    const char *app = NULL, *icon = NULL, *summary = NULL, *body = NULL;
    guint32 replaces = 0;
    gint32 timeout = 0;
    GVariant *actions = NULL, *hints = NULL;
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                  &timeout);
    gsize count = 0;
    const char **keys = g_variant_get_strv(actions, &count);
    char *joined = g_strjoinv(",", (char **)keys);
    const char *entry = "";
    g_variant_lookup(hints, "desktop-entry", "&s", &entry);
    const guint32 id = replaces ? replaces : ++last_id;
    say("notify %u %s\t%s\t%s\t%s\t%s", id, app, summary, body, joined, entry);
    g_free(joined);
    g_free(keys);
    g_variant_unref(actions);
    g_variant_unref(hints);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (strcmp(method, "CloseNotification") == 0) {
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    emit("NotificationClosed", g_variant_new("(uu)", id, 3u));
    g_dbus_method_invocation_return_value(invocation, NULL);
  } else if (strcmp(method, "GetCapabilities") == 0) {
    const char *caps[] = {"actions", "body", NULL};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "zu-notify-server", "zu", "1", "1.2"));
  }
}

int main(void) {
  if (!service_connect("notify-server")) return 1;
  GError *error = NULL;
  GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(service_xml, &error);
  g_assert_no_error(error);
  static const GDBusInterfaceVTable vtable = {on_method, NULL, NULL, {0}};
  guint objects[2];
  for (int i = 0; i < 2; i++) {
    objects[i] = g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[i], &vtable,
                                                   NULL, NULL, &error);
    if (!objects[i]) return service_failed("could not export the service", error), 1;
  }
  const int result = service_run("org.freedesktop.Notifications");
  for (int i = 0; i < 2; i++) g_dbus_connection_unregister_object(bus, objects[i]);
  g_dbus_node_info_unref(info);
  g_object_unref(bus);
  return result;
}
