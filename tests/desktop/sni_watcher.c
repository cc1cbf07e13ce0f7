// A minimal StatusNotifierWatcher for the desktop suite: it owns
// org.kde.StatusNotifierWatcher on the session bus, takes registrations of notifier items
// and hosts, and reports on stdout, one line each:
//   owned                     once the name is ours (start the app after this)
//   registered SERVICE PATH   an item registered (SERVICE: the bus name that serves it)
//   unregistered SERVICE      a registered item's bus name went away
// It ends with status 0 on SIGTERM or SIGINT, and with status 1 when it cannot own the name.
#include <string.h>

#include "bus_service.h"

static const char watcher_xml[] =
    "<node>"
    "  <interface name='org.kde.StatusNotifierWatcher'>"
    "    <method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/></method>"
    "    <method name='RegisterStatusNotifierHost'><arg name='service' type='s' direction='in'/></method>"
    "    <property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "    <property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "    <property name='ProtocolVersion' type='i' access='read'/>"
    "    <signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "    <signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
    "    <signal name='StatusNotifierHostRegistered'/>"
    "  </interface>"
    "</node>";

typedef struct {
  char *service;  // the bus name serving the item
  char *entry;    // as listed in RegisteredStatusNotifierItems: service followed by the object path
  guint watch;
} Item;

static GPtrArray *items;

static void item_free(gpointer data) {
  Item *item = data;
  if (item->watch) g_bus_unwatch_name(item->watch);
  g_free(item->service);
  g_free(item->entry);
  g_free(item);
}

static void emit(const char *signal, GVariant *parameters) {
  g_dbus_connection_emit_signal(bus, NULL, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", signal,
                                parameters, NULL);
}

static void on_item_vanished(GDBusConnection *connection, const char *name, gpointer data) {
  (void)connection;
  (void)data;
  for (guint i = 0; i < items->len; i++) {
    Item *item = g_ptr_array_index(items, i);
    if (strcmp(item->service, name) != 0) continue;
    say("unregistered %s", item->service);
    emit("StatusNotifierItemUnregistered", g_variant_new("(s)", item->entry));
    g_ptr_array_remove_index(items, i);
    return;
  }
}

static void on_method(GDBusConnection *connection, const char *sender, const char *path, const char *interface,
                      const char *method, GVariant *parameters, GDBusMethodInvocation *invocation, gpointer data) {
  (void)connection;
  (void)path;
  (void)interface;
  (void)data;
  const char *argument = NULL;
  g_variant_get(parameters, "(&s)", &argument);

  if (strcmp(method, "RegisterStatusNotifierHost") == 0) {
    emit("StatusNotifierHostRegistered", NULL);
    g_dbus_method_invocation_return_value(invocation, NULL);
    return;
  }

  // an item names either its bus name, or only its object path on the caller's connection
  const gboolean by_path = argument[0] == '/';
  const char *service = by_path ? sender : argument;
  const char *object = by_path ? argument : "/StatusNotifierItem";
  if (!g_dbus_is_name(service) || !g_variant_is_object_path(object)) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "not a bus name or object path: %s", argument);
    return;
  }
  for (guint i = 0; i < items->len; i++) {
    if (strcmp(((Item *)g_ptr_array_index(items, i))->service, service) == 0) {
      // a repeated registration changes nothing
      g_dbus_method_invocation_return_value(invocation, NULL);
      return;
    }
  }
  Item *item = g_new0(Item, 1);
  item->service = g_strdup(service);
  item->entry = g_strconcat(service, object, NULL);
  item->watch = g_bus_watch_name_on_connection(bus, service, G_BUS_NAME_WATCHER_FLAGS_NONE, NULL, on_item_vanished,
                                               NULL, NULL);
  g_ptr_array_add(items, item);
  g_dbus_method_invocation_return_value(invocation, NULL);
  emit("StatusNotifierItemRegistered", g_variant_new("(s)", item->entry));
  say("registered %s %s", service, object);
}

static GVariant *on_property(GDBusConnection *connection, const char *sender, const char *path, const char *interface,
                             const char *property, GError **error, gpointer data) {
  (void)connection;
  (void)sender;
  (void)path;
  (void)interface;
  (void)error;
  (void)data;
  if (strcmp(property, "RegisteredStatusNotifierItems") == 0) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (guint i = 0; i < items->len; i++)
      g_variant_builder_add(&list, "s", ((Item *)g_ptr_array_index(items, i))->entry);
    return g_variant_builder_end(&list);
  }
  // the suite plays the host's part itself
  if (strcmp(property, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (strcmp(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  return NULL;
}

int main(void) {
  if (!service_connect("sni-watcher")) return 1;
  GError *error = NULL;
  GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(watcher_xml, &error);
  g_assert_no_error(error);
  static const GDBusInterfaceVTable vtable = {on_method, on_property, NULL, {0}};
  items = g_ptr_array_new_with_free_func(item_free);
  guint object = g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &vtable, NULL,
                                                   NULL, &error);
  if (!object) return service_failed("could not export the watcher", error), 1;
  const int result = service_run("org.kde.StatusNotifierWatcher");
  g_dbus_connection_unregister_object(bus, object);
  g_ptr_array_free(items, TRUE);
  g_dbus_node_info_unref(info);
  g_object_unref(bus);
  return result;
}
