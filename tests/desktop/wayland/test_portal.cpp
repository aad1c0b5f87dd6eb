// The desktop portal of the Wayland tests: it owns org.freedesktop.portal.Desktop on the test's session bus
// and plays the desktop and its approval dialog for global shortcuts. The mode (first argument) is the
// player's answer: "approve" binds every shortcut asked for, "refuse" cancels the dialog, "unbind" answers
// yes but binds none, "bare" is a portal without the GlobalShortcuts interface. A control interface lets the
// test press a bound shortcut and read what was asked.
#include "platform/support/glib_ptr.h"

#include <gio/gio.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::GVariantPtr;

// Both the object the portal is registered at and the prefix of the request and session paths
// built below.
constexpr char portalPath[] = "/org/freedesktop/portal/desktop";

// The order of the two interfaces matters: main skips index 0 in "bare" mode, so GlobalShortcuts
// must stay first and the control interface second. GDBus checks incoming arguments against these
// signatures, so the handlers can unpack them without testing their types.
constexpr char introspection[] = R"xml(<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.yunzhan.test.PortalControl">
    <method name="Activate">
      <arg type="s" name="trigger" direction="in"/>
      <arg type="b" name="pressed" direction="out"/>
    </method>
    <method name="Requests">
      <arg type="as" name="requests" direction="out"/>
    </method>
    <method name="OpenSessions">
      <arg type="u" name="count" direction="out"/>
    </method>
  </interface>
</node>)xml";

// CreateSession registers `interfaces[0]` of this node for each session, so Session must remain
// its first interface.
constexpr char sessionIntrospection[] = R"xml(<node>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
    <signal name="Closed"><arg type="a{sv}" name="details"/></signal>
  </interface>
</node>)xml";

// The trigger is kept exactly as the client asked for it, and Activate compares it as plain text:
// "F10" does not match "f10".
struct Shortcut {
    std::string id;
    std::string trigger;
};

// The owner is the bus name of the client that created the session, and shortcut signals go to it
// alone. The registration id is needed to take the session's object off the bus again.
struct Session {
    std::string owner;
    guint registration = 0;
    std::vector<Shortcut> shortcuts;
};

// The two pointers are borrowed: main owns the connection and the node and keeps them alive until
// the loop has ended.
struct Portal {
    std::string mode;
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* sessionNode = nullptr;
    std::map<std::string, Session> sessions; // by object path
    std::vector<std::string> requests;       // "CreateSession", "BindShortcuts <id> <trigger> <description>"
};

// Global because the GDBus callbacks are registered without user data. They all run from the one
// main loop, so no locking is needed.
Portal portal;

// Turns a unique bus name into a valid object path element, which may hold neither colon nor dot:
// ":1.42" becomes "1_42".
std::string SenderPart(const gchar* sender) {
    std::string part = sender[0] == ':' ? sender + 1 : sender;
    for (char& c : part)
        if (c == '.')
            c = '_';
    return part;
}

// An absent key and a value that is not a string both give an empty string. The looked-up text
// belongs to the dictionary and is copied on return.
std::string Lookup(GVariant* dictionary, const char* key) {
    const gchar* value = nullptr;
    if (!g_variant_lookup(dictionary, key, "&s", &value))
        return {};
    return value;
}

// A request's answer comes as the Response signal of its Request object, after the call has returned.
struct PendingResponse {
    // Sender and path are copies, because the strings of the call that caused the response may be
    // gone by the time it is sent.
    std::string sender;
    std::string path;
    guint32 code;
    GVariantPtr results;
};

// Takes over the PendingResponse and frees it at the end. It must therefore remove its source: a
// second run would use freed memory.
gboolean SendResponse(gpointer data) {
    std::unique_ptr<PendingResponse> response(static_cast<PendingResponse*>(data));
    g_dbus_connection_emit_signal(
        portal.bus, response->sender.c_str(), response->path.c_str(), "org.freedesktop.portal.Request",
        "Response", g_variant_new("(u@a{sv})", response->code, response->results.get()), nullptr);
    return G_SOURCE_REMOVE;
}

// Queues the answer on the main loop instead of sending it now. The handler has then finished and
// returned the request's path before the Response signal goes out on that path.
void Respond(const gchar* sender, const std::string& path, guint32 code, GVariant* results) {
    g_idle_add(&SendResponse, new PendingResponse{sender, path, code, platform::TakeVariant(results)});
}

// Built from the caller's name and token, so a client can work out the path and subscribe before
// it calls. Sender ":1.42" with token "abc" gives ".../request/1_42/abc"; without a token the last
// part is "t".
std::string RequestPath(const gchar* sender, GVariant* options) {
    std::string token = Lookup(options, "handle_token");
    return std::string(portalPath) + "/request/" + SenderPart(sender) + "/" + (token.empty() ? "t" : token);
}

// Serves all session objects; the object path tells which one is meant, as it is also the key in
// `portal.sessions`.
void OnSessionCall(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method,
                   GVariant*, GDBusMethodInvocation* invocation, gpointer) {
    auto found = portal.sessions.find(path);
    if (std::string(method) == "Close" && found != portal.sessions.end()) {
        // The object is unregistered first, because its id is stored in the entry that the next
        // line erases.
        g_dbus_connection_unregister_object(portal.bus, found->second.registration);
        portal.sessions.erase(found);
        std::printf("closed %s\n", path);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

const GDBusInterfaceVTable sessionVTable{&OnSessionCall, nullptr, nullptr, {}};

// Replies with the request's path at once and delivers the session's path later, in the Response.
// The session is registered before either is sent, so the client can use it as soon as it learns
// the path.
void CreateSession(const gchar* sender, GVariant* parameters, GDBusMethodInvocation* invocation) {
    GVariantPtr options(g_variant_get_child_value(parameters, 0));
    const std::string request = RequestPath(sender, options.get());
    const std::string session = std::string(portalPath) + "/session/" + SenderPart(sender) + "/" +
                                Lookup(options.get(), "session_handle_token");
    // Recorded before the mode is looked at, so a test can see that the client asked even when it
    // gets no answer.
    portal.requests.push_back("CreateSession");
    // A silent desktop never answers: its dialog stays up unseen, and no session is made.
    if (portal.mode == "silent") {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
        return;
    }
    Session& created = portal.sessions[session];
    created.owner = sender;
    created.registration =
        g_dbus_connection_register_object(portal.bus, session.c_str(), portal.sessionNode->interfaces[0],
                                          &sessionVTable, nullptr, nullptr, nullptr);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_string(session.c_str()));
    // Code 0 means success in the portal's Response signal.
    Respond(sender, request, 0, g_variant_builder_end(&results));
}

// Records what was asked in every mode, but binds only in "approve". "refuse" and "unbind" both
// answer with an empty list and differ only in the response code, 1 against 0.
void BindShortcuts(const gchar* sender, GVariant* parameters, GDBusMethodInvocation* invocation) {
    const gchar* sessionPath = nullptr;
    GVariant* shortcutsValue = nullptr;
    const gchar* parent = nullptr;
    GVariant* optionsValue = nullptr;
    // The "&" parts borrow from `parameters`, while the "@" parts come back as new references,
    // which the two GVariantPtr below release.
    g_variant_get(parameters, "(&o@a(sa{sv})&s@a{sv})", &sessionPath, &shortcutsValue, &parent,
                  &optionsValue);
    GVariantPtr shortcuts(shortcutsValue);
    GVariantPtr options(optionsValue);
    const std::string request = RequestPath(sender, options.get());
    auto session = portal.sessions.find(sessionPath);
    // An unknown or already closed session fails the call itself, so no Response follows.
    if (session == portal.sessions.end()) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                   "no such session");
        return;
    }
    // The type is given up front, so the list can be closed correctly even when nothing is added
    // to it.
    GVariantBuilder bound;
    g_variant_builder_init(&bound, G_VARIANT_TYPE("a(sa{sv})"));
    const gsize count = g_variant_n_children(shortcuts.get());
    for (gsize index = 0; index < count; ++index) {
        const gchar* id = nullptr;
        GVariant* propertiesValue = nullptr;
        g_variant_get_child(shortcuts.get(), index, "(&s@a{sv})", &id, &propertiesValue);
        GVariantPtr properties(propertiesValue);
        const std::string trigger = Lookup(properties.get(), "preferred_trigger");
        const std::string description = Lookup(properties.get(), "description");
        // Id "hide" with trigger "F10" and description "Hide the game" gives "BindShortcuts hide
        // F10 Hide the game". The description comes last because it may contain spaces.
        std::string asked = "BindShortcuts ";
        asked.append(id).append(" ").append(trigger).append(" ").append(description);
        portal.requests.push_back(asked);
        std::printf("asked %s %s\n", id, trigger.c_str());
        if (portal.mode != "approve")
            continue;
        // This is the list Activate searches; a shortcut that is not approved never gets here, so
        // pressing its trigger reports false.
        session->second.shortcuts.push_back({id, trigger});
        GVariantBuilder given;
        g_variant_builder_init(&given, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&given, "{sv}", "description", g_variant_new_string(description.c_str()));
        g_variant_builder_add(&given, "{sv}", "trigger_description", g_variant_new_string(trigger.c_str()));
        // Adding `given` also ends that builder, so it needs no separate end call and a new one is
        // made for each shortcut.
        g_variant_builder_add(&bound, "(sa{sv})", id, &given);
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&results, "{sv}", "shortcuts", g_variant_builder_end(&bound));
    // 1: the player cancelled the dialog.
    Respond(sender, request, portal.mode == "refuse" ? 1 : 0, g_variant_builder_end(&results));
}

// Presses the first match only, going through the sessions in order of their paths. If two
// sessions bound the same trigger, just one of them hears of it.
bool Activate(const std::string& trigger) {
    for (const auto& [path, session] : portal.sessions)
        for (const Shortcut& shortcut : session.shortcuts)
            if (shortcut.trigger == trigger) {
                // The monotonic clock counts microseconds and the signal gets milliseconds:
                // 5,000,000 becomes 5000.
                const guint64 now = guint64(g_get_monotonic_time() / 1000);
                // A key press is followed by its release straight away, both with the same
                // timestamp and both sent to the session's owner alone.
                for (const char* signal : {"Activated", "Deactivated"})
                    g_dbus_connection_emit_signal(
                        portal.bus, session.owner.c_str(), portalPath,
                        "org.freedesktop.portal.GlobalShortcuts", signal,
                        g_variant_new("(ost@a{sv})", path.c_str(), shortcut.id.c_str(), now,
                                      g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
                        nullptr);
                return true;
            }
    return false;
}

// Both interfaces come through here and only the method's name is compared, so a method added to
// one must not share its name with a method of the other. Each branch has to complete the
// invocation, or the caller waits until its timeout.
void OnPortalCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    const std::string name = method;
    if (name == "CreateSession") {
        CreateSession(sender, parameters, invocation);
    } else if (name == "BindShortcuts") {
        BindShortcuts(sender, parameters, invocation);
    } else if (name == "Activate") {
        const gchar* trigger = nullptr;
        g_variant_get(parameters, "(&s)", &trigger);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", Activate(trigger)));
    } else if (name == "Requests") {
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
        // Sends the whole history since the portal started; reading it does not clear it.
        for (const std::string& request : portal.requests)
            g_variant_builder_add(&list, "s", request.c_str());
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &list));
    } else if (name == "OpenSessions") {
        // Sessions leave the map only through Close, so this shows whether clients closed what
        // they opened.
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(u)", guint32(portal.sessions.size())));
    }
}

// "version" is the only property declared above, so the requested name need not be checked.
GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                        gpointer) {
    return g_variant_new_uint32(1);
}

const GDBusInterfaceVTable portalVTable{&OnPortalCall, &OnGetProperty, nullptr, {}};

// PortalBus::Start waits for this word on standard output before it lets the test go on.
void OnNameAcquired(GDBusConnection*, const gchar* name, gpointer) {
    std::printf("ready %s\n", name);
    std::fflush(stdout);
}

// Also called when the name could not be had in the first place, so the program ends instead of
// waiting without it.
void OnNameLost(GDBusConnection*, const gchar*, gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

} // namespace

int main(int argc, char** argv) {
    // Line buffering lets the harness read each line as soon as it is printed; output to a pipe or
    // file would otherwise be held back until the buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    portal.mode = argc > 1 ? argv[1] : "approve";
    // Finds the bus through DBUS_SESSION_BUS_ADDRESS, which PortalBus::Start sets to the test's
    // own daemon.
    platform::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) {
        std::fprintf(stderr, "no session bus\n");
        return 1;
    }
    portal.bus = bus.get();
    const platform::GDBusNodeInfoPtr node(g_dbus_node_info_new_for_xml(introspection, nullptr));
    const platform::GDBusNodeInfoPtr sessionNode(g_dbus_node_info_new_for_xml(sessionIntrospection, nullptr));
    portal.sessionNode = sessionNode.get();
    // The bare portal keeps its control interface only.
    for (int index = portal.mode == "bare" ? 1 : 0; node->interfaces[index]; ++index)
        g_dbus_connection_register_object(portal.bus, portalPath, node->interfaces[index], &portalVTable,
                                          nullptr, nullptr, nullptr);
    const std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop(g_main_loop_new(nullptr, FALSE),
                                                                        &g_main_loop_unref);
    // The name is requested last, after the objects are registered, so a client that sees it can
    // call them right away. The callbacks run only once the loop below is running.
    const guint owner = g_bus_own_name_on_connection(portal.bus, "org.freedesktop.portal.Desktop",
                                                     G_BUS_NAME_OWNER_FLAGS_NONE, &OnNameAcquired,
                                                     &OnNameLost, loop.get(), nullptr);
    g_main_loop_run(loop.get());
    g_bus_unown_name(owner);
    return 0;
}
