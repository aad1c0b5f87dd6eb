#include "platform/gtk/shell/portal_hot_keys.h"

#include "platform/gtk/shell/shortcut_portal_terms.h"

#include <algorithm>
#include <optional>

namespace platform::x11 {

namespace {

constexpr char portalName[] = "org.freedesktop.portal.Desktop";
constexpr char portalPath[] = "/org/freedesktop/portal/desktop";
constexpr char shortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";

struct PortalAnswer {
    guint32 code = 2;
    GVariantPtr results;
};

// Our own main context made the thread's default while a request waits, so that its Response, and nothing
// of the rest of the program, is dispatched meanwhile.
class PrivateContext {
public:
    PrivateContext() : context(g_main_context_new()) { g_main_context_push_thread_default(context.get()); }
    ~PrivateContext() { g_main_context_pop_thread_default(context.get()); }
    PrivateContext(const PrivateContext&) = delete;
    PrivateContext& operator=(const PrivateContext&) = delete;
    GMainContext* Get() const { return context.get(); }

private:
    GMainContextPtr context;
};

class SignalSubscription {
public:
    SignalSubscription(GDBusConnection* bus, guint id) : connection(bus), subscription(id) {}
    ~SignalSubscription() { g_dbus_connection_signal_unsubscribe(connection, subscription); }
    SignalSubscription(const SignalSubscription&) = delete;
    SignalSubscription& operator=(const SignalSubscription&) = delete;

private:
    GDBusConnection* connection;
    guint subscription;
};

class AttachedSource {
public:
    AttachedSource(GSource* created, GMainContext* context) : source(created) {
        g_source_attach(source, context);
    }
    ~AttachedSource() {
        g_source_destroy(source);
        g_source_unref(source);
    }
    AttachedSource(const AttachedSource&) = delete;
    AttachedSource& operator=(const AttachedSource&) = delete;
    GSource* Get() const { return source; }

private:
    GSource* source;
};

struct Wait {
    std::optional<PortalAnswer> answer;
    bool timedOut = false;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data) {
    auto* wait = static_cast<Wait*>(data);
    if (wait->answer || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
        return;
    PortalAnswer answer;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &answer.code, &results);
    answer.results.reset(results);
    wait->answer = std::move(answer);
}

gboolean OnTimeout(gpointer data) {
    static_cast<Wait*>(data)->timedOut = true;
    return G_SOURCE_REMOVE;
}

// Calls a portal method that answers through a Request object and waits for that Response. The request's
// path is known before the call, so the Response cannot come before we listen.
std::optional<PortalAnswer> CallAndAwait(GDBusConnection* bus, const char* method, GVariant* parameters,
                                         const std::string& token,
                                         std::chrono::steady_clock::time_point deadline) {
    GVariantPtr arguments = TakeVariant(parameters);
    auto left = [&] {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return std::max<long long>(remaining.count(), 1);
    };
    const std::string requestPath = PortalRequestPath(g_dbus_connection_get_unique_name(bus), token);
    PrivateContext context;
    Wait wait;
    SignalSubscription response(
        bus, g_dbus_connection_signal_subscribe(bus, portalName, "org.freedesktop.portal.Request", "Response",
                                                requestPath.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                &OnResponse, &wait, nullptr));
    GErrorPtr error;
    GError* callError = nullptr;
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus, portalName, portalPath, shortcutsInterface, method, arguments.get(), G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, int(PortalHotKeys::answerTimeout.count()), nullptr, &callError));
    error.reset(callError);
    if (!reply)
        return std::nullopt;
    const gchar* handle = nullptr;
    g_variant_get(reply.get(), "(&o)", &handle);
    // A portal older than predictable request paths answers elsewhere; the Response may then be lost, and the
    // wait ends with the timeout.
    std::optional<SignalSubscription> elsewhere;
    if (requestPath != handle)
        elsewhere.emplace(bus, g_dbus_connection_signal_subscribe(
                                   bus, portalName, "org.freedesktop.portal.Request", "Response", handle,
                                   nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &OnResponse, &wait, nullptr));
    AttachedSource timeout(g_timeout_source_new(guint(left())), context.Get());
    g_source_set_callback(timeout.Get(), &OnTimeout, &wait, nullptr);
    while (!wait.answer && !wait.timedOut)
        g_main_context_iteration(context.Get(), TRUE);
    if (!wait.answer)
        g_dbus_connection_call(bus, portalName, handle, "org.freedesktop.portal.Request", "Close", nullptr,
                               nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    return std::move(wait.answer);
}

void CloseSession(GDBusConnection* bus, const std::string& sessionHandle) {
    g_dbus_connection_call(bus, portalName, sessionHandle.c_str(), "org.freedesktop.portal.Session", "Close",
                           nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

} // namespace

PortalHotKeys::~PortalHotKeys() {
    if (!bus)
        return;
    for (const auto& [key, binding] : bound)
        CloseSession(bus.get(), binding.sessionHandle);
    g_dbus_connection_signal_unsubscribe(bus.get(), activatedSubscription);
    g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
}

bool PortalHotKeys::ConnectBus() {
    if (bus)
        return true;
    bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus)
        return false;
    // Subscribed outside any request's wait, so activations arrive on the program's own main context.
    activatedSubscription = g_dbus_connection_signal_subscribe(
        bus.get(), portalName, shortcutsInterface, "Activated", portalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &PortalHotKeys::OnActivated, this, nullptr);
    return true;
}

std::string PortalHotKeys::NextToken() {
    return "yunzhan" + std::to_string(++tokens);
}

bool PortalHotKeys::Grab(UINT modifiers, UINT virtualKey) {
    if (bound.count({modifiers, virtualKey}))
        return false;
    const std::optional<std::string> trigger = ShortcutTrigger(modifiers, virtualKey);
    if (!trigger || !ConnectBus())
        return false;

    GVariantBuilder sessionOptions;
    g_variant_builder_init(&sessionOptions, G_VARIANT_TYPE_VARDICT);
    const std::string sessionToken = NextToken();
    g_variant_builder_add(&sessionOptions, "{sv}", "handle_token",
                          g_variant_new_string(sessionToken.c_str()));
    g_variant_builder_add(&sessionOptions, "{sv}", "session_handle_token",
                          g_variant_new_string(sessionToken.c_str()));
    // Both requests share one bound: the player's desktop answers at once or not at all.
    const auto deadline = std::chrono::steady_clock::now() + answerTimeout;
    std::optional<PortalAnswer> created = CallAndAwait(
        bus.get(), "CreateSession", g_variant_new("(a{sv})", &sessionOptions), sessionToken, deadline);
    if (!created || created->code != 0)
        return false;
    const std::optional<std::string> session = SessionHandleOf(created->results.get());
    if (!session)
        return false;

    const std::string shortcutId = "hot-key-" + *trigger;
    const std::string description = "yunzhan hot key " + *trigger;
    GVariantBuilder shortcuts;
    g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(description.c_str()));
    g_variant_builder_add(&properties, "{sv}", "preferred_trigger", g_variant_new_string(trigger->c_str()));
    g_variant_builder_add(&shortcuts, "(sa{sv})", shortcutId.c_str(), &properties);
    GVariantBuilder bindOptions;
    g_variant_builder_init(&bindOptions, G_VARIANT_TYPE_VARDICT);
    const std::string bindToken = NextToken();
    g_variant_builder_add(&bindOptions, "{sv}", "handle_token", g_variant_new_string(bindToken.c_str()));
    std::optional<PortalAnswer> answered =
        CallAndAwait(bus.get(), "BindShortcuts",
                     g_variant_new("(oa(sa{sv})sa{sv})", session->c_str(), &shortcuts, "", &bindOptions),
                     bindToken, deadline);
    if (!answered || answered->code != 0 || !BoundShortcutIds(answered->results.get()).count(shortcutId)) {
        CloseSession(bus.get(), *session);
        return false;
    }
    bound[{modifiers, virtualKey}] = {*session, shortcutId};
    return true;
}

bool PortalHotKeys::Ungrab(UINT modifiers, UINT virtualKey) {
    auto found = bound.find({modifiers, virtualKey});
    if (found == bound.end())
        return false;
    CloseSession(bus.get(), found->second.sessionHandle);
    bound.erase(found);
    return true;
}

void PortalHotKeys::OnActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* parameters, gpointer self) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})")))
        return;
    const gchar* session = nullptr;
    const gchar* shortcutId = nullptr;
    g_variant_get(parameters, "(&o&st@a{sv})", &session, &shortcutId, nullptr, nullptr);
    static_cast<PortalHotKeys*>(self)->Activated(session, shortcutId);
}

void PortalHotKeys::Activated(const std::string& sessionHandle, const std::string& shortcutId) {
    for (const auto& [key, binding] : bound)
        if (binding.sessionHandle == sessionHandle && binding.shortcutId == shortcutId && reports) {
            reports->HotKeyPressed(key.first, key.second);
            return;
        }
}

} // namespace platform::x11
