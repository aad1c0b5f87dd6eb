/*
 * Serves the tray menu to status-notifier hosts as a D-Bus object. Once Export has registered it,
 * GIO passes each method call through OnMethodCall to Call, which builds its answer from `items`
 * with the functions of dbus_menu_layout. SetItems replaces those items, raises the revision and
 * signals the change, so that hosts read the layout again. Clicks travel the other way: Call takes
 * the item's id from the event, Clicked turns it into a command, and the `chosen` handler receives
 * it.
 */
#include "platform/gtk/shell/dbus_menu.h"

#include "platform/gtk/shell/dbus_menu_layout.h"
#include "platform/support/glib_ptr.h"

#include <algorithm>
#include <string>

namespace platform::x11 {

namespace {

constexpr const char* menuInterface = "com.canonical.dbusmenu";

// GIO checks a call's arguments against this description before Call sees them, and the answers
// against it too. The format strings in Call therefore have to agree with the signatures here:
// change one and the other must follow.
constexpr const char* menuXml = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* MenuInterfaceInfo() {
    // Parsed once; the description lives as long as the program.
    static const platform::GDBusNodeInfoPtr node(g_dbus_node_info_new_for_xml(menuXml, nullptr));
    // The result belongs to `node` and is not a reference of its own, which is why `node` has to
    // be static.
    return g_dbus_node_info_lookup_interface(node.get(), menuInterface);
}

// Keeps the order and any duplicates of an "ai" array. An empty array gives an empty list, which
// DbusMenuGroupProperties takes as a request for the whole menu.
std::vector<int> Ids(GVariant* array) {
    std::vector<int> ids;
    GVariantIter iter;
    g_variant_iter_init(&iter, array);
    gint32 id = 0;
    while (g_variant_iter_next(&iter, "i", &id))
        ids.push_back(id);
    return ids;
}

void ReturnError(GDBusMethodInvocation* invocation, const char* message) {
    g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error", message);
}

} // namespace

DbusMenu::~DbusMenu() {
    // Zero means that Export was not called or failed, and there is nothing to take back.
    // Otherwise GIO still holds `this` as the callbacks' data, so the object has to be
    // unregistered before it goes.
    if (objectId)
        g_dbus_connection_unregister_object(connection, objectId);
}

bool DbusMenu::Export(GDBusConnection* itemConnection, std::string& error) {
    // The null is the property setter: the interface declares its properties read-only.
    static const GDBusInterfaceVTable vtable{&DbusMenu::OnMethodCall, &DbusMenu::OnGetProperty, nullptr, {}};
    GError* rawError = nullptr;
    objectId = g_dbus_connection_register_object(itemConnection, path, MenuInterfaceInfo(), &vtable, this,
                                                 nullptr, &rawError);
    if (!objectId) {
        GErrorPtr failure(rawError);
        error = failure->message;
        return false;
    }
    // Set only on success, as SetItems tests it before sending a signal. Items set before the
    // export need no signal, since GetLayout reads them from `items`.
    connection = itemConnection;
    return true;
}

void DbusMenu::SetItems(std::vector<MenuItemRecord> menuItems) {
    // The sizes are compared first because std::equal reads as many elements from the new list as
    // the old one has, and would run past the end of a shorter one. A change of order counts as a
    // change.
    const bool same =
        menuItems.size() == items.size() &&
        std::equal(items.begin(), items.end(), menuItems.begin(),
                   [](const auto& a, const auto& b) { return a.command == b.command && a.text == b.text; });
    // Hosts ask for the menu each time they are about to show it; a rebuilt but equal menu must
    // not make them read the layout again.
    if (same)
        return;
    items = std::move(menuItems);
    // Raised before the signal, so that the signal and the next GetLayout carry the same number:
    // the first change announces revision 2. The 0 after it in the signal is the root's id,
    // meaning the whole menu is to be read again.
    ++revision;
    if (connection)
        g_dbus_connection_emit_signal(connection, nullptr, path, menuInterface, "LayoutUpdated",
                                      g_variant_new("(ui)", revision, 0), nullptr);
}

void DbusMenu::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    static_cast<DbusMenu*>(data)->Call(method, parameters, invocation);
}

// Each path answers the invocation exactly once; a call left unanswered would keep the host
// waiting until its timeout.
void DbusMenu::Call(std::string_view method, GVariant* parameters, GDBusMethodInvocation* invocation) {
    if (method == "GetLayout") {
        gint32 parent = 0;
        gint32 depth = 0;
        // The null skips the list of wanted property names, so the answer carries all the
        // properties the layout has.
        g_variant_get(parameters, "(ii^a&s)", &parent, &depth, nullptr);
        GVariant* layout = DbusMenuLayout(items, parent);
        if (!layout)
            return ReturnError(invocation, "no such item");
        // The @ puts the floating layout itself into the tuple, which then owns it; no unref is
        // needed here.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", revision, layout));
        return;
    }
    if (method == "GetGroupProperties") {
        GVariantPtr ids(g_variant_get_child_value(parameters, 0));
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(@a(ia{sv}))", DbusMenuGroupProperties(items, Ids(ids.get()))));
        return;
    }
    if (method == "GetProperty") {
        gint32 id = 0;
        const gchar* name = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &name);
        // Asks for a group of one id. An id the menu lacks is left out, so the child count tells
        // whether it exists: with two items, id 3 gives an empty group and ends in the error
        // below.
        GVariantPtr group = TakeVariant(DbusMenuGroupProperties(items, {id}));
        GVariantPtr value;
        if (g_variant_n_children(group.get()) == 1) {
            GVariantPtr entry(g_variant_get_child_value(group.get(), 0));
            GVariantPtr properties(g_variant_get_child_value(entry.get(), 1));
            // Null when the item has no property of that name, which gets the same error as an
            // unknown id.
            value.reset(g_variant_lookup_value(properties.get(), name, nullptr));
        }
        if (!value)
            return ReturnError(invocation, "no such property");
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
        return;
    }
    if (method == "Event") {
        gint32 id = 0;
        const gchar* event = nullptr;
        g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
        // Answered before the command runs, so the host does not wait for whatever the command
        // does. Events other than "clicked" are acknowledged and have no effect.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (std::string_view(event) == "clicked")
            Clicked(id);
        return;
    }
    if (method == "EventGroup") {
        GVariantPtr events(g_variant_get_child_value(parameters, 0));
        // The clicked ids are gathered first, so that the whole group is answered before the first
        // command runs; the commands then run in the order of the events.
        std::vector<int> clicked;
        GVariantIter iter;
        g_variant_iter_init(&iter, events.get());
        gint32 id = 0;
        const gchar* event = nullptr;
        while (g_variant_iter_next(&iter, "(i&svu)", &id, &event, nullptr, nullptr))
            if (std::string_view(event) == "clicked")
                clicked.push_back(id);
        // A null in place of a builder for "ai" makes an empty array, here the list of ids with
        // errors.
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(@ai)", g_variant_new("ai", nullptr)));
        for (int each : clicked)
            Clicked(each);
        return;
    }
    if (method == "AboutToShow") {
        // The layout as it stands is shown now; a menu built differently since comes as a layout update.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        // Called after the answer, so a LayoutUpdated signal it brings about follows the answer on
        // the bus.
        handlers.wanted();
        return;
    }
    if (method == "AboutToShowGroup") {
        g_dbus_method_invocation_return_value(
            invocation,
            g_variant_new("(@ai@ai)", g_variant_new("ai", nullptr), g_variant_new("ai", nullptr)));
        handlers.wanted();
        return;
    }
    ReturnError(invocation, "unknown method");
}

// Looks the id up in the items as they stand now: id 2 is the second of them. The root and ids
// past the end have no command and are ignored.
void DbusMenu::Clicked(int id) {
    if (const std::optional<UINT> command = DbusMenuCommand(items, id))
        handlers.chosen(*command);
}

GVariant* DbusMenu::OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                  const gchar* name, GError**, gpointer) {
    const std::string_view property = name;
    if (property == "Version")
        return g_variant_new_uint32(3);
    if (property == "TextDirection")
        return g_variant_new_string("ltr");
    if (property == "Status")
        return g_variant_new_string("normal");
    // Only IconThemePath is left, as GIO asks just for properties the interface declares; its "as"
    // is answered with an empty list.
    return g_variant_new_strv(nullptr, 0);
}

} // namespace platform::x11
