/*
 * Exports one object and a menu on the session bus, and keeps a watcher told of them. start()
 * publishes the object, the menu and a bus name, then watches for the watcher; from there
 * everything runs from main loop callbacks. A watcher's arrival leads to register_with_watcher()
 * directly or through register_unless_listed(), and a dropped item leads there through
 * register_again(). Host calls come in at on_method() and go out through the hooks, while
 * on_property() answers reads from the stored strings and pixmap. The callbacks carry a bare
 * pointer to the object, so the destructor has to cancel them.
 */
#include "platform/gtk/gtk_sni.hpp"

#include <unistd.h>

#include <utility>

#include "product.hpp"

namespace zu::gtk {
namespace {

// Used both for the export and for the NewToolTip signal, which hosts match by path.
constexpr const char* item_path = "/StatusNotifierItem";
// The dbusmenu server is created at this path and the Menu property reports it, so both have to
// use the same value.
constexpr const char* menu_path = "/MenuBar";
// Serves as bus name and as interface name in the calls below.
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";

// GDBus answers only for what is declared here and checks call arguments against these types
// before on_method() runs. A property added here needs a branch of the same type in on_property().
constexpr const char* introspection = R"XML(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)XML";

// Parsed on first use and kept for the life of the process. start() takes interfaces[0], so the
// item's interface has to stay first in the XML.
GDBusNodeInfo* interface_info() {
  static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(introspection, nullptr);
  return info;
}

}  // namespace

// Asks the bus daemon who owns the name, not the watcher itself. The call blocks for up to 1000
// ms, and a null bus, an error or a timeout all count as no watcher.
bool SniTray::watcher_present(GDBusConnection* bus) {
  if (!bus) return false;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", watcher_name),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (!reply) return false;
  gboolean present = FALSE;
  g_variant_get(reply, "(b)", &present);
  g_variant_unref(reply);
  return present;
}

// Takes its own reference to the connection and sends nothing; the bus work begins in start().
SniTray::SniTray(GDBusConnection* bus, Hooks hooks) : bus_(Ref<GDBusConnection>::retain(bus)), hooks_(std::move(hooks)) {}

// Each id is zero until its step has been taken, so this also works after a start() that failed
// early. The connection is a member and still alive here, which the unsubscribe and unregister
// calls need.
SniTray::~SniTray() {
  if (reregister_timer_) g_source_remove(reregister_timer_);
  if (register_timer_) g_source_remove(register_timer_);
  if (unregistered_id_) g_dbus_connection_signal_unsubscribe(bus_.get(), unregistered_id_);
  if (watcher_id_) g_bus_unwatch_name(watcher_id_);
  if (name_id_) g_bus_unown_name(name_id_);
  if (object_id_) g_dbus_connection_unregister_object(bus_.get(), object_id_);
  signals_.disconnect_all();
}

// Appends the items to parent, calling itself for submenus, and returns parent so that the root
// can be built in one expression. Only plain items get an activation handler; a submenu's own
// entry reports nothing.
DbusmenuMenuitem* SniTray::build_menu(DbusmenuMenuitem* parent, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    DbusmenuMenuitem* entry = dbusmenu_menuitem_new();
    switch (item.kind) {
      case MenuItem::Kind::separator:
        dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
        break;
      case MenuItem::Kind::submenu:
        dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_LABEL, item.label.c_str());
        build_menu(entry, item.children);
        break;
      case MenuItem::Kind::item:
        dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_LABEL, item.label.c_str());
        // The entry gets its own copy of the id, freed along with it, so the handler does not
        // depend on the caller's item list staying alive.
        g_object_set_data_full(G_OBJECT(entry), "zu-id", g_strdup(item.id.c_str()), g_free);
        signals_.connect(entry, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                         G_CALLBACK(+[](DbusmenuMenuitem* chosen, guint, gpointer self) {
                           const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(chosen), "zu-id"));
                           auto* tray = static_cast<SniTray*>(self);
                           if (id && tray->hooks_.menu) tray->hooks_.menu(id);
                         }),
                         this);
        break;
    }
    dbusmenu_menuitem_child_append(parent, entry);
    // The parent took its own reference on append; this drops the one from creation.
    g_object_unref(entry);
  }
  return parent;
}

// Returns false with error filled if the object cannot be exported, and then no name, menu or
// watch has been set up. The tooltip is reset to the product name here, so another text has to be
// set after this call.
bool SniTray::start(const std::vector<MenuItem>& menu, const std::string& icon_name, const std::string& icon_theme_path,
                    GVariant* pixmap, std::string* error) {
  // The fields are filled before the export, because a host may read the properties from then on.
  icon_name_ = icon_name;
  icon_theme_path_ = icon_theme_path;
  // Sinking a floating variant makes this object its owner, so it is released even when the export
  // below fails.
  pixmap_.value = g_variant_ref_sink(pixmap);
  tooltip_ = std::string(product_name);

  // No setter is given, as every property is declared read-only.
  static const GDBusInterfaceVTable vtable{on_method, on_property, nullptr, {}};
  GError* failure = nullptr;
  object_id_ = g_dbus_connection_register_object(bus_.get(), item_path, interface_info()->interfaces[0], &vtable, this,
                                                 nullptr, &failure);
  if (!object_id_) {
    if (error) *error = std::string("could not export the tray item: ") + (failure ? failure->message : "?");
    if (failure) g_error_free(failure);
    return false;
  }

  menu_root_ = Ref<DbusmenuMenuitem>(build_menu(dbusmenu_menuitem_new(), menu));
  menu_server_ = Ref<DbusmenuServer>(dbusmenu_server_new(menu_path));
  dbusmenu_server_set_root(menu_server_.get(), menu_root_.get());

  // The process id keeps two running instances apart: process 4242 owns
  // org.kde.StatusNotifierItem-4242-1.
  service_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  name_id_ = g_bus_own_name_on_connection(bus_.get(), service_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, this,
                                          nullptr);
  watch_unregistrations();
  // Sampled before the watch begins, since its first callback looks the same for a watcher that
  // was already there and for one that just came. The flag is used up by the first appearance, so
  // a watcher that restarts later takes the delayed path.
  watcher_at_start_ = watcher_present(bus_.get());
  // register now, and again whenever a watcher (re)appears: a panel restarted, or one
  // that started after the app (the login race)
  watcher_id_ = g_bus_watch_name_on_connection(
      bus_.get(), watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection*, const char*, const char*, gpointer self) {
        auto* tray = static_cast<SniTray*>(self);
        tray->watched_ = true;
        // A watcher that is there at the start takes the item at once. One that comes later
        // may look for the items on the bus itself as it starts (GNOME's extension does), and
        // takes a second registration of one it found as a reset that loses the item: it is
        // given a moment, and the item registers only if it has not been found by then.
        if (std::exchange(tray->watcher_at_start_, false))
          tray->register_with_watcher();
        else
          tray->register_unless_listed();
        if (tray->hooks_.watcher) tray->hooks_.watcher(true);
      },
      +[](GDBusConnection*, const char*, gpointer self) {
        // GDBus also calls this once after the watch begins if the name has no owner, so the hook
        // hears of a missing watcher at the start too.
        auto* tray = static_cast<SniTray*>(self);
        tray->watched_ = false;
        if (tray->hooks_.watcher) tray->hooks_.watcher(false);
      },
      this, nullptr);
  return true;
}

void SniTray::watch_unregistrations() {
  // GNOME's AppIndicator host sometimes drops an item a second after taking it (its proxy
  // fails while it reads the item's properties) although the item and the watcher stay:
  // the item then registers again, a few times a minute at most.
  unregistered_id_ = g_dbus_connection_signal_subscribe(
      bus_.get(), nullptr, watcher_name, "StatusNotifierItemUnregistered", "/StatusNotifierWatcher", nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters, gpointer self) {
        auto* tray = static_cast<SniTray*>(self);
        const char* item = nullptr;
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) return;
        // The string is borrowed from parameters and valid only within this callback.
        g_variant_get(parameters, "(&s)", &item);
        if (tray->names_us(item)) tray->register_again();
      },
      this, nullptr);
}

std::string SniTray::unique_name() const {
  const char* name = g_dbus_connection_get_unique_name(bus_.get());
  return name ? name : "";
}

// Reads the watcher's list of items with a blocking call of up to 1000 ms. A failed call or a
// value that is not a string array counts as not listed, which makes register_unless_listed()
// register.
bool SniTray::listed() {
  GVariant* reply = g_dbus_connection_call_sync(
      bus_.get(), watcher_name, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", watcher_name, "RegisteredStatusNotifierItems"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (!reply) return false;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  bool found = false;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE("as"))) {
    GVariantIter iter;
    const char* item = nullptr;
    g_variant_iter_init(&iter, value);
    while (!found && g_variant_iter_next(&iter, "&s", &item)) found = names_us(item);
  }
  g_variant_unref(value);
  g_variant_unref(reply);
  return found;
}

// The separator is part of the prefix so that one unique name does not match a longer one: with
// :1.4 as ours, ":1.4/path" matches and ":1.42/path" does not.
bool SniTray::names_us(std::string_view name) const {
  // watchers name an item by its bus name, or by its unique name and path ("…@/path")
  const std::string unique = unique_name();
  return name == service_ || name == unique || name.starts_with(unique + "@") || name.starts_with(unique + "/");
}

// A watcher that comes again within the second restarts the wait, so at most one check is pending.
void SniTray::register_unless_listed() {
  if (register_timer_) g_source_remove(register_timer_);
  register_timer_ = g_timeout_add(1000, +[](gpointer self) -> gboolean {
    auto* tray = static_cast<SniTray*>(self);
    // Returning G_SOURCE_REMOVE ends the source, so its id is cleared first; otherwise the
    // destructor would remove a source that no longer exists.
    tray->register_timer_ = 0;
    if (SniTray::watcher_present(tray->bus_.get()) && !tray->listed()) tray->register_with_watcher();
    return G_SOURCE_REMOVE;
  }, this);
}

// Allows five registrations per window, and a window opens with the first drop more than a minute
// after the last one opened. With drops at 0, 10, 20, 30, 40 and 50 seconds the sixth is ignored;
// one at 61 seconds opens a new window and counts as its first.
void SniTray::register_again() {
  const gint64 now = g_get_monotonic_time();
  constexpr gint64 minute = 60 * G_USEC_PER_SEC;
  if (now - reregister_window_start_ > minute) {
    reregister_window_start_ = now;
    reregistered_ = 0;
  }
  // Drops that arrive while a registration is pending are covered by it and do not use up the
  // count.
  if (reregistered_ >= 5 || reregister_timer_) return;
  ++reregistered_;
  // after a moment: a watcher that is going away drops its items first, and leaves then
  reregister_timer_ = g_timeout_add(500, +[](gpointer self) -> gboolean {
    auto* tray = static_cast<SniTray*>(self);
    tray->reregister_timer_ = 0;
    // The watcher may have left during the delay; its return is then handled by the name watch.
    if (SniTray::watcher_present(tray->bus_.get())) tray->register_with_watcher();
    return G_SOURCE_REMOVE;
  }, this);
}

// Sent without waiting and without a reply handler, so a refusal goes unnoticed here. The watcher
// is given the bus name, one of the forms names_us() recognises.
void SniTray::register_with_watcher() {
  g_dbus_connection_call(bus_.get(), watcher_name, "/StatusNotifierWatcher", watcher_name, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", service_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                         nullptr);
}

void SniTray::set_tooltip(const std::string& text) {
  tooltip_ = text;
  // The signal carries no text: it tells hosts to read ToolTip again, so the new text is stored
  // first. Before the export there is nobody to tell.
  if (object_id_)
    g_dbus_connection_emit_signal(bus_.get(), nullptr, item_path, "org.kde.StatusNotifierItem", "NewToolTip", nullptr,
                                  nullptr);
}

// Builds icon name, pixmaps, title and description in the order of the declared type. The result
// is floating, and GDBus takes it over from on_property().
GVariant* SniTray::tooltip_value() const {
  // the title is plain text; the description, which hosts read as markup, stays empty
  return g_variant_new("(s@a(iiay)ss)", icon_name_.c_str(),
                       g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0), tooltip_.c_str(), "");
}

void SniTray::on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  auto* tray = static_cast<SniTray*>(self);
  const std::string_view name = method;
  if (name == "Activate" || name == "ContextMenu" || name == "SecondaryActivate") {
    gint32 x = 0, y = 0;
    // The unpacking relies on GDBus having checked the arguments against the introspection XML.
    g_variant_get(parameters, "(ii)", &x, &y);
    // a middle click does what a left click does
    if (name != "ContextMenu" && tray->hooks_.activate) tray->hooks_.activate(x, y);
    if (name == "ContextMenu" && tray->hooks_.context_menu) tray->hooks_.context_menu(x, y);
  } else if (name == "Scroll") {
    gint32 delta = 0;
    const gchar* orientation = nullptr;
    // The orientation is read but not passed on, so horizontal and vertical scrolling reach the
    // hook alike.
    g_variant_get(parameters, "(i&s)", &delta, &orientation);
    if (tray->hooks_.scroll) tray->hooks_.scroll(delta);
  }
  // None of the methods has a result, but the caller still waits for a reply; this sends an empty
  // one and gives up the invocation.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// GDBus takes over the returned value, so each branch has to hand out a reference of its own.
GVariant* SniTray::on_property(GDBusConnection*, const char*, const char*, const char*, const char* property,
                               GError**, gpointer self) {
  auto* tray = static_cast<SniTray*>(self);
  const std::string_view name = property;
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(std::string(tray_id).c_str());
  if (name == "Title") return g_variant_new_string(std::string(product_name).c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconName") return g_variant_new_string(tray->icon_name_.c_str());
  if (name == "IconThemePath") return g_variant_new_string(tray->icon_theme_path_.c_str());
  // Unlike the freshly made values around it, this one is kept for later reads. The added
  // reference is the one GDBus drops.
  if (name == "IconPixmap") return g_variant_ref(tray->pixmap_.value);
  if (name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName")
    return g_variant_new_string("");
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
  if (name == "ToolTip") return tray->tooltip_value();
  // Tells hosts that a primary click is to be sent as Activate and not just open the menu.
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(menu_path);
  return nullptr;
}

}  // namespace zu::gtk
