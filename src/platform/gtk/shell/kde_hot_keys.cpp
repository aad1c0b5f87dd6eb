/*
 * Holds hot keys through KDE's global shortcut service on the session bus. The constructor asks
 * for the bus; OnBus then subscribes to key presses and watches whether the service is there. Grab
 * sends its requests and returns Asked, and OnReply later reports through HotKeyAnswered whether
 * the key is held. `actions` ties both ends together: a nonzero serial marks an action still
 * waiting for its answer, zero one that is held, and OnPressed reports only the latter.
 */
#include "platform/gtk/shell/kde_hot_keys.h"

#include "platform/gtk/shell/kde_shortcut_terms.h"
#include "platform/gtk/shell/shortcut_portal_terms.h"

#include <memory>

namespace platform::x11 {

namespace {

constexpr const char* serviceName = "org.kde.kglobalaccel";
constexpr const char* servicePath = "/kglobalaccel";
constexpr const char* serviceInterface = "org.kde.KGlobalAccel";

// setShortcut's flags.
constexpr guint32 setPresent = 2;
constexpr guint32 isDefault = 8;

} // namespace

// Returns before the bus is there; Grab refuses keys until OnBus has stored the connection.
KdeHotKeys::KdeHotKeys() : cancellable(AdoptGObject(g_cancellable_new())) {
    g_bus_get(G_BUS_TYPE_SESSION, cancellable.get(), &KdeHotKeys::OnBus, this);
}

KdeHotKeys::~KdeHotKeys() {
    // Calls still on their way end as cancelled, and their callbacks return without touching this
    // object.
    g_cancellable_cancel(cancellable.get());
    if (watch)
        g_bus_unwatch_name(watch);
    if (pressedSubscription)
        g_dbus_connection_signal_unsubscribe(bus.get(), pressedSubscription);
}

// A session bus that ends takes the service along, not the launcher.
void KdeHotKeys::OnBus(GObject*, GAsyncResult* result, gpointer data) {
    GError* rawError = nullptr;
    GObjectPtr<GDBusConnection> bus = AdoptGObject(g_bus_get_finish(result, &rawError));
    GErrorPtr error(rawError);
    if (!bus)
        return; // cancelled with the launcher, or no bus: the other ways of grabbing stay
    // Read only after the bus was obtained: when the request was cancelled, the object may already
    // be gone.
    auto* self = static_cast<KdeHotKeys*>(data);
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    const std::string componentPath = std::string("/component/") + kdeComponent;
    self->pressedSubscription = g_dbus_connection_signal_subscribe(
        bus.get(), serviceName, "org.kde.kglobalaccel.Component", "globalShortcutPressed",
        componentPath.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &KdeHotKeys::OnPressed, self, nullptr);
    // The watch also reports the service's state at the start, so a service that is already
    // running leads to OnAppeared. It does not start the service.
    self->watch =
        g_bus_watch_name_on_connection(bus.get(), serviceName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       &KdeHotKeys::OnAppeared, &KdeHotKeys::OnVanished, self, nullptr);
    // Stored last, since the lines above use the local pointer, which hides the member and is
    // empty after the move.
    self->bus = std::move(bus);
}

void KdeHotKeys::OnAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    static_cast<KdeHotKeys*>(data)->present = true;
}

void KdeHotKeys::OnVanished(GDBusConnection*, const gchar*, gpointer data) {
    static_cast<KdeHotKeys*>(data)->present = false;
}

HotKeyGrab KdeHotKeys::Grab(UINT modifiers, UINT virtualKey) {
    const std::optional<int> code = QtKeyCode(modifiers, virtualKey);
    const std::optional<std::string> trigger = ShortcutTrigger(modifiers, virtualKey);
    // Checked before anything is added to `actions`, so a refused key leaves no entry behind. A
    // key already asked for or held is refused too.
    if (!bus || !code || !trigger || actions.count({modifiers, virtualKey}))
        return HotKeyGrab::Refused;
    const Key key{modifiers, virtualKey};
    Action& action = actions[key];
    action.name = KdeActionName(*trigger);
    // Tells this request from an earlier one for the same key. If a key is grabbed with serial 1,
    // released and grabbed again with serial 2, the late answer to 1 no longer matches and only
    // the answer to 2 counts.
    action.serial = ++serials;
    // One connection keeps the calls in order: the service knows the action, takes the key as its default,
    // then makes it present with the key the player's settings hold, the default for a new action.
    Call("doRegister", g_variant_new("(@as)", KdeActionId(action.name)), nullptr);
    const gint32 keys[] = {*code};
    // Builds a new variant for each call, because a call takes over the floating one it is given
    // and the first would use it up.
    auto keyList = [&] { return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, keys, 1, sizeof(gint32)); };
    Call("setShortcut", g_variant_new("(@as@aiu)", KdeActionId(action.name), keyList(), isDefault), nullptr);
    // Only this last call carries an Answer, as its reply decides whether the key is held. OnReply
    // frees it.
    Call("setShortcut", g_variant_new("(@as@aiu)", KdeActionId(action.name), keyList(), setPresent),
         new Answer{this, key, action.serial});
    return HotKeyGrab::Asked;
}

bool KdeHotKeys::Ungrab(UINT modifiers, UINT virtualKey) {
    auto found = actions.find({modifiers, virtualKey});
    if (found == actions.end())
        return false;
    if (bus)
        Call("setInactive", g_variant_new("(@as)", KdeActionId(found->second.name)), nullptr);
    // An answer still on its way will find no action and be dropped.
    actions.erase(found);
    return true;
}

// Without auto-start, a call made while the service is not running fails instead of launching it.
void KdeHotKeys::Call(const char* method, GVariant* parameters, Answer* answer) {
    g_dbus_connection_call(bus.get(), serviceName, servicePath, serviceInterface, method, parameters, nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable.get(), &KdeHotKeys::OnReply,
                           answer);
}

void KdeHotKeys::OnReply(GObject* bus, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    GError* rawError = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &rawError));
    GErrorPtr error(rawError);
    // Must come before any use of answer->keys, since the destructor is what cancels these calls.
    // The two calls made without an Answer end here too, even when they failed.
    if (!answer || g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    // A failure is logged but does not end here: the waiting action still has to be settled and
    // answered below.
    if (error)
        g_message("KDE's shortcut service: %s", error->message);
    KdeHotKeys* self = answer->keys;
    auto found = self->actions.find(answer->key);
    // Ungrabbed, or grabbed again, while the service answered.
    if (found == self->actions.end() || found->second.serial != answer->serial)
        return;
    // From now on OnPressed reports the key.
    found->second.serial = 0;
    const bool held = KdeActionHoldsAKey(reply.get());
    // Erased before the report, so the receiver finds the key free to be grabbed again. The report
    // takes the key from `answer`, as `found` is no longer valid.
    if (!held)
        self->actions.erase(found);
    if (self->reports)
        self->reports->HotKeyAnswered(answer->key.first, answer->key.second,
                                      held ? HotKeyGrab::Held : HotKeyGrab::Refused);
}

void KdeHotKeys::OnPressed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data) {
    auto* self = static_cast<KdeHotKeys*>(data);
    // g_variant_get needs the exact type, and a signal's contents are up to its sender.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssx)")))
        return;
    const gchar* component = nullptr;
    const gchar* actionName = nullptr;
    g_variant_get(parameters, "(&s&sx)", &component, &actionName, nullptr);
    if (std::string_view(component) != kdeComponent)
        return;
    for (const auto& [key, action] : self->actions)
        if (action.name == actionName && action.serial == 0 && self->reports) {
            self->reports->HotKeyPressed(key.first, key.second);
            // Leaves the loop at once: the report may lead to an Ungrab, which would erase the
            // entry the loop stands on.
            return;
        }
}

} // namespace platform::x11
