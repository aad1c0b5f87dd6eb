/*
 * Puts one tray icon on the session bus and keeps it there until the item is destroyed. Start
 * exports the object and its menu on a private connection and only then registers with the
 * watcher, because hosts may read the properties right after that. From then on GDBus callbacks
 * drive the item through a raw pointer: property reads are answered from the look, method calls go
 * to the call handler, and a failed registration or a closed connection ends in Refused. The
 * destructor cancels and disconnects these before it closes the connection.
 */
#include "platform/gtk/shell/status_notifier_item.h"

namespace platform::x11 {

namespace {

// The watcher is given only a bus name, so hosts look for the object at this conventional path.
constexpr const char* itemPath = "/StatusNotifierItem";
constexpr const char* itemInterface = "org.kde.StatusNotifierItem";

// The item as hosts know it. Hosts that show the Menu themselves never call ContextMenu; the others do, and
// the launcher opens its own menu.
constexpr const char* itemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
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
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* ItemInterfaceInfo() {
    // Parsed once; the description lives as long as the program.
    static const platform::GDBusNodeInfoPtr node(g_dbus_node_info_new_for_xml(itemXml, nullptr));
    // The result is borrowed from the static node, so callers must not release it.
    return g_dbus_node_info_lookup_interface(node.get(), itemInterface);
}

// An empty array still needs its element type spelled out, as there is no child to take it from.
// The result is a floating reference that the enclosing value or GDBus takes over.
GVariant* NoPixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// Wraps the icon as an array holding a single size. The pixel bytes are copied into the variant,
// and each inner floating reference is taken over by the value built around it, so nothing needs
// releasing here.
GVariant* Pixmaps(const StatusItemLook& look) {
    if (look.iconPixels.empty())
        return NoPixmaps();
    GVariant* bytes =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, look.iconPixels.data(), look.iconPixels.size(), 1);
    GVariant* pixmap = g_variant_new("(ii@ay)", look.iconWidth, look.iconHeight, bytes);
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &pixmap, 1);
}

} // namespace

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::Start(StatusItemLook look, Handlers handlers) {
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem(std::move(look), std::move(handlers)));
    std::string error;
    if (!item->Export(error)) {
        g_message("no status notifier item: %s", error.c_str());
        return nullptr;
    }
    // Registration is asynchronous: a returned item may still be turned down later, through the
    // refused handler.
    item->Register();
    return item;
}

// A connection of the item's own, opened at once: the bus is a local socket, and the watcher was seen on it.
bool StatusNotifierItem::Export(std::string& error) {
    // One error slot serves all the calls below, since each failure returns before the next call
    // could find it already set.
    GError* rawError = nullptr;
    GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &rawError));
    if (address) {
        // The message-bus flag makes GDBus say Hello to the bus, which gives the connection the
        // unique name that Register sends.
        const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        // The connection that g_bus_get_sync returns is shared across the process and must not be
        // closed, while the destructor closes this one to remove the item.
        connection = AdoptGObject(
            g_dbus_connection_new_for_address_sync(address.get(), flags, nullptr, nullptr, &rawError));
    }
    if (!connection) {
        GErrorPtr failure(rawError);
        error = failure ? failure->message : "no session bus";
        return false;
    }
    g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
    static const GDBusInterfaceVTable vtable{
        &StatusNotifierItem::OnMethodCall, &StatusNotifierItem::OnGetProperty, nullptr, {}};
    // The raw pointer is handed over without a destroy notify, so the item must unregister the
    // object before it goes.
    objectId = g_dbus_connection_register_object(connection.get(), itemPath, ItemInterfaceInfo(), &vtable,
                                                 this, nullptr, &rawError);
    if (!objectId) {
        GErrorPtr failure(rawError);
        error = failure->message;
        return false;
    }
    if (!menu.Export(connection.get(), error))
        return false;
    // Connected last: an export that fails earlier is reported by the return value alone and never
    // reaches the refused handler.
    closedHandler =
        g_signal_connect(connection.get(), "closed", G_CALLBACK(&StatusNotifierItem::OnClosed), this);
    return true;
}

void StatusNotifierItem::Register() {
    cancellable = AdoptGObject(g_cancellable_new());
    // The unique name belongs to this connection alone, so several icons of one process register
    // as separate items.
    const char* name = g_dbus_connection_get_unique_name(connection.get());
    g_dbus_connection_call(connection.get(), "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem",
                           g_variant_new("(s)", name), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable.get(),
                           &StatusNotifierItem::OnRegistered, this);
}

StatusNotifierItem::~StatusNotifierItem() {
    // The callback still runs after a cancel, but with G_IO_ERROR_CANCELLED, and OnRegistered then
    // returns without touching the item pointer.
    if (cancellable)
        g_cancellable_cancel(cancellable.get());
    if (!connection)
        return;
    // Must come before the close below, whose "closed" signal would otherwise call Refused on a
    // destroyed item.
    if (closedHandler)
        g_signal_handler_disconnect(connection.get(), closedHandler);
    if (objectId)
        g_dbus_connection_unregister_object(connection.get(), objectId);
    // The connection's own reference keeps it until the close is done; hosts then see the item's name go.
    g_dbus_connection_close(connection.get(), nullptr, nullptr, nullptr);
}

void StatusNotifierItem::OnRegistered(GObject* source, GAsyncResult* result, gpointer data) {
    GError* rawError = nullptr;
    // A null reply comes with the error set, so its message can be read further down.
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &rawError);
    if (reply) {
        g_variant_unref(reply);
        // Hosts read the menu as soon as the watcher hands them the item.
        static_cast<StatusNotifierItem*>(data)->handlers.menu.wanted();
        return;
    }
    GErrorPtr error(rawError);
    // A cancelled call belongs to an item that is gone.
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    g_message("the status notifier watcher refused the tray icon: %s", error->message);
    static_cast<StatusNotifierItem*>(data)->Refused();
}

// The object exists only on this connection, so losing it is treated like a refused registration.
void StatusNotifierItem::OnClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
    static_cast<StatusNotifierItem*>(data)->Refused();
}

// The handler destroys the item, so it runs from a copy of its own.
void StatusNotifierItem::Refused() {
    const std::function<void()> refused = handlers.refused;
    refused();
}

void StatusNotifierItem::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar* method, GVariant* parameters,
                                      GDBusMethodInvocation* invocation, gpointer data) {
    auto* item = static_cast<StatusNotifierItem*>(data);
    gint32 x = 0;
    gint32 y = 0;
    // Scroll carries (is) instead of a point and is passed on with x and y left at 0.
    if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ii)")))
        g_variant_get(parameters, "(ii)", &x, &y);
    // Answered before the handler runs, so the host does not wait for whatever the launcher does
    // with the click. This call also uses up the invocation, which must not be touched afterwards.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    item->handlers.call(method, x, y);
}

GVariant* StatusNotifierItem::OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                            const gchar* name, GError**, gpointer data) {
    return static_cast<StatusNotifierItem*>(data)->Property(name);
}

GVariant* StatusNotifierItem::Property(std::string_view name) const {
    if (name == "Category")
        return g_variant_new_string("ApplicationStatus");
    if (name == "Id")
        return g_variant_new_string("yunzhan");
    if (name == "Title")
        return g_variant_new_string(look.title.c_str());
    if (name == "Status")
        return g_variant_new_string("Active");
    if (name == "WindowId")
        return g_variant_new_int32(0);
    if (name == "IconPixmap")
        return Pixmaps(look);
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
        return NoPixmaps();
    // The fields are icon name, pixmaps, title and text; the tip is sent as the title.
    if (name == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", NoPixmaps(), look.tip.c_str(), "");
    // False tells hosts that a left click should call Activate rather than open the menu.
    if (name == "ItemIsMenu")
        return g_variant_new_boolean(FALSE);
    if (name == "Menu")
        return g_variant_new_object_path(DbusMenu::path);
    // The names of icons from a theme: the item brings its own pixels.
    return g_variant_new_string("");
}

} // namespace platform::x11
