/*
 * Binds hot keys through the desktop portal, with one portal session per key. A grab sits in
 * pending while two requests run in turn, CreateSession and then BindShortcuts, and moves to bound
 * only if the portal lists its shortcut as bound. Replies, Response signals and the timeout find
 * their grab by serial or request path, so one that arrives after the grab has ended finds
 * nothing. Apart from Ungrab and the destructor, Finish is the one way out of pending, and it
 * reports the outcome. Presses arrive as Activated signals and are matched against bound.
 */
#include "platform/gtk/shell/portal_hot_keys.h"

#include "platform/gtk/shell/shortcut_portal_terms.h"

#include <memory>
#include <optional>

namespace platform::x11 {

namespace {

constexpr char portalName[] = "org.freedesktop.portal.Desktop";
constexpr char portalPath[] = "/org/freedesktop/portal/desktop";
constexpr char shortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char requestInterface[] = "org.freedesktop.portal.Request";

// Which grab a call's reply or a timeout belongs to; a grab ended meanwhile is simply not found.
struct Tag {
    void* self;
    unsigned serial;
    int step = 0; // a call's: its reply means nothing once the grab has gone on to the next request
};

// The id a key's shortcut is bound under, and activated by.
std::string ShortcutId(const std::string& trigger) {
    return "hot-key-" + trigger;
}

// Sent without a callback, so a failure, such as a session that was never created, goes unnoticed
// and changes nothing here.
void CloseSession(GDBusConnection* bus, const std::string& sessionHandle) {
    g_dbus_connection_call(bus, portalName, sessionHandle.c_str(), "org.freedesktop.portal.Session", "Close",
                           nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void CloseRequest(GDBusConnection* bus, const std::string& requestPath) {
    g_dbus_connection_call(bus, portalName, requestPath.c_str(), requestInterface, "Close", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

} // namespace

// Without a bus no grab ever got as far as pending, so there is nothing to close. The Close calls
// are only queued by GDBus; the flush at the end writes them out before the connection is let go,
// or the program could exit with them unsent.
PortalHotKeys::~PortalHotKeys() {
    if (!bus)
        return;
    for (auto& [key, waiting] : pending) {
        StopWaiting(waiting);
        CloseSession(bus.get(), waiting.sessionHandle);
    }
    for (const auto& [key, binding] : bound)
        CloseSession(bus.get(), binding.sessionHandle);
    g_dbus_connection_signal_unsubscribe(bus.get(), activatedSubscription);
    g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
}

// Connects on the first grab that needs it. A failure leaves bus null, so the next grab tries
// again. The one Activated subscription serves every key, as Activated sorts the signals by
// session.
bool PortalHotKeys::ConnectBus() {
    if (bus)
        return true;
    bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus)
        return false;
    activatedSubscription = g_dbus_connection_signal_subscribe(
        bus.get(), portalName, shortcutsInterface, "Activated", portalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &PortalHotKeys::OnActivated, this, nullptr);
    return true;
}

// The counter never repeats a number within this object until it wraps, so two requests in flight
// do not share a path.
std::string PortalHotKeys::NextToken() {
    return "yunzhan" + std::to_string(++tokens);
}

HotKeyGrab PortalHotKeys::Grab(UINT modifiers, UINT virtualKey) {
    const Key key{modifiers, virtualKey};
    // A key already bound or on its way is refused and its existing grab stays untouched; the
    // caller has to Ungrab it first.
    if (bound.count(key) || pending.count(key))
        return HotKeyGrab::Refused;
    const std::optional<std::string> trigger = ShortcutTrigger(modifiers, virtualKey);
    if (!trigger)
        return HotKeyGrab::Refused;
    // Without a session bus nothing can bind a system-wide key.
    if (!ConnectBus())
        return HotKeyGrab::OnlyInOwnWindows;

    // A map keeps its elements in place when others are added or erased, so this reference holds
    // until this key's own entry is erased.
    Pending& waiting = pending[key];
    waiting.serial = ++serials;
    waiting.trigger = *trigger;
    const std::string sessionToken = NextToken();
    // Working the path out beforehand gives Finish, Ungrab and the destructor a session to close
    // even if CreateSession has not answered yet.
    waiting.sessionHandle = PortalSessionPath(g_dbus_connection_get_unique_name(bus.get()), sessionToken);
    // Both requests share one bound: the player's desktop answers at once or not at all.
    waiting.timeout = g_timeout_add_full(G_PRIORITY_DEFAULT, guint(answerTimeout.count()),
                                         &PortalHotKeys::OnTimeout, new Tag{this, waiting.serial},
                                         [](gpointer tag) { delete static_cast<Tag*>(tag); });

    // One token can name both the request and the session, because the portal keeps the two under
    // different object paths.
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(sessionToken.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string(sessionToken.c_str()));
    Call(waiting, "CreateSession", g_variant_new("(a{sv})", &options), sessionToken);
    return HotKeyGrab::Asked;
}

// Calls a portal method that answers through a Request object. The request's path is known before the call,
// so its Response cannot come before we listen.
void PortalHotKeys::Call(Pending& waiting, const char* method, GVariant* parameters,
                         const std::string& token) {
    // Subscribing comes before the call on purpose: a Response sent before the subscription
    // existed would be missed, and the grab would sit until its timeout.
    waiting.requestPath = PortalRequestPath(g_dbus_connection_get_unique_name(bus.get()), token);
    waiting.responses = g_dbus_connection_signal_subscribe(
        bus.get(), portalName, requestInterface, "Response", waiting.requestPath.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &PortalHotKeys::OnResponse, this, nullptr);
    // The expected type "(o)" makes GDBus turn a reply of another shape into an error, so
    // OnCallReply can unpack the handle without checking. The Tag belongs to OnCallReply, which
    // deletes it, and records the step as it is at the time of the call.
    g_dbus_connection_call(bus.get(), portalName, portalPath, shortcutsInterface, method, parameters,
                           G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, int(answerTimeout.count()),
                           nullptr, &PortalHotKeys::OnCallReply,
                           new Tag{this, waiting.serial, int(waiting.step)});
}

void PortalHotKeys::OnCallReply(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Tag> tag(static_cast<Tag*>(data));
    GError* callError = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &callError));
    GErrorPtr error(callError);
    auto* self = static_cast<PortalHotKeys*>(tag->self);
    Pending* waiting = self->FindPending(tag->serial);
    // The method reply and the Response signal are separate messages. If CreateSession's Response
    // was handled first, the grab is already at BindShortcuts, and the older handle must not be
    // compared with the new request's path.
    if (!waiting || int(waiting->step) != tag->step)
        return;
    if (!reply) {
        // An error that PortalCannotBind recognises means the desktop offers no such shortcuts,
        // and the key may still work in the launcher's own windows; other errors refuse it.
        self->Finish(tag->serial,
                     PortalCannotBind(error.get()) ? HotKeyGrab::OnlyInOwnWindows : HotKeyGrab::Refused);
        return;
    }
    const gchar* handle = nullptr;
    g_variant_get(reply.get(), "(&o)", &handle);
    // A portal older than predictable request paths answers elsewhere; the Response may then be lost, and the
    // grab ends with the timeout.
    if (waiting->requestPath != handle && !waiting->otherResponses) {
        waiting->otherRequestPath = handle;
        waiting->otherResponses = g_dbus_connection_signal_subscribe(
            self->bus.get(), portalName, requestInterface, "Response", handle, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &PortalHotKeys::OnResponse, self, nullptr);
    }
}

void PortalHotKeys::OnResponse(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                               GVariant* parameters, gpointer data) {
    auto* self = static_cast<PortalHotKeys*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
        return;
    for (auto& [key, waiting] : self->pending)
        if (waiting.requestPath == path || waiting.otherRequestPath == path) {
            // Code 2 is only a starting value, overwritten by the unpacking. The "@a{sv}" format
            // hands over a new reference to the results, which held releases.
            guint32 code = 2;
            GVariant* results = nullptr;
            g_variant_get(parameters, "(u@a{sv})", &code, &results);
            GVariantPtr held(results);
            self->Answered(waiting.serial, code, held.get());
            // Leaving at once matters: Answered may have erased this entry from pending, and going
            // on with the loop would use a dead iterator.
            return;
        }
}

gboolean PortalHotKeys::OnTimeout(gpointer data) {
    auto* tag = static_cast<Tag*>(data);
    auto* self = static_cast<PortalHotKeys*>(tag->self);
    if (Pending* waiting = self->FindPending(tag->serial)) {
        // With the id at zero, StopWaiting does not remove the source that is running now;
        // returning G_SOURCE_REMOVE ends it, and its destroy function deletes the tag.
        waiting->timeout = 0; // this source ends as it returns
        // The request is closed before Finish, which erases the entry and the path with it.
        if (!waiting->requestPath.empty())
            CloseRequest(self->bus.get(), waiting->requestPath);
        self->Finish(tag->serial, HotKeyGrab::Refused);
    }
    return G_SOURCE_REMOVE;
}

// A portal response code of 0 means success; another code, such as the player cancelling, ends the
// grab at either step. After a call to Finish the waiting pointer is dead, hence the returns.
void PortalHotKeys::Answered(unsigned serial, guint32 code, GVariant* results) {
    Pending* waiting = FindPending(serial);
    if (!waiting)
        return;
    if (code != 0) {
        Finish(serial, HotKeyGrab::Refused);
        return;
    }
    if (waiting->step == Step::CreateSession) {
        const std::optional<std::string> session = SessionHandleOf(results);
        if (!session) {
            Finish(serial, HotKeyGrab::Refused);
            return;
        }
        // The portal's own handle replaces the predicted one, since Activated compares it with the
        // session named in the signal.
        waiting->sessionHandle = *session;
        BindShortcuts(*waiting);
        return;
    }
    // Success alone is not enough, as the portal may leave a shortcut out of its list. For the
    // trigger "F10" the results must contain "hot-key-F10".
    Finish(serial, BoundShortcutIds(results).count(ShortcutId(waiting->trigger)) != 0 ? HotKeyGrab::Held
                                                                                      : HotKeyGrab::Refused);
}

// The grab's timeout is not restarted here: if CreateSession took 1500 of the 4000 milliseconds,
// binding has 2500 left.
void PortalHotKeys::BindShortcuts(Pending& waiting) {
    // The next request listens afresh.
    g_dbus_connection_signal_unsubscribe(bus.get(), waiting.responses);
    waiting.responses = 0;
    if (waiting.otherResponses)
        g_dbus_connection_signal_unsubscribe(bus.get(), waiting.otherResponses);
    waiting.otherResponses = 0;
    waiting.otherRequestPath.clear();
    // The step has to change before Call, which copies it into the new Tag; otherwise the reply to
    // BindShortcuts would carry the old step and be dropped.
    waiting.step = Step::BindShortcuts;

    const std::string shortcutId = ShortcutId(waiting.trigger);
    const std::string description = "yunzhan hot key " + waiting.trigger;
    GVariantBuilder shortcuts;
    g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(description.c_str()));
    // The trigger is a preference, and the desktop may settle on another key. Presses are
    // therefore recognised by shortcut id, not by key.
    g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                          g_variant_new_string(waiting.trigger.c_str()));
    g_variant_builder_add(&shortcuts, "(sa{sv})", shortcutId.c_str(), &properties);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    const std::string bindToken = NextToken();
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(bindToken.c_str()));
    Call(waiting, "BindShortcuts",
         g_variant_new("(oa(sa{sv})sa{sv})", waiting.sessionHandle.c_str(), &shortcuts, "", &options),
         bindToken);
}

// GLib never hands out 0 as a subscription or source id, so 0 marks what is not running, and a
// second call does nothing.
void PortalHotKeys::StopWaiting(Pending& waiting) {
    if (waiting.responses)
        g_dbus_connection_signal_unsubscribe(bus.get(), waiting.responses);
    if (waiting.otherResponses)
        g_dbus_connection_signal_unsubscribe(bus.get(), waiting.otherResponses);
    if (waiting.timeout)
        g_source_remove(waiting.timeout);
    waiting.responses = waiting.otherResponses = waiting.timeout = 0;
}

// Looking up by serial rather than by key keeps late answers apart: a key grabbed as 3, ungrabbed
// and grabbed again as 4 is not touched by a reply meant for 3. The pointer is good until the
// entry is erased.
PortalHotKeys::Pending* PortalHotKeys::FindPending(unsigned serial, Key* key) {
    for (auto& [waitingKey, waiting] : pending)
        if (waiting.serial == serial) {
            if (key)
                *key = waitingKey;
            return &waiting;
        }
    return nullptr;
}

void PortalHotKeys::Finish(unsigned serial, HotKeyGrab answer) {
    const bool held = answer == HotKeyGrab::Held;
    Key key;
    Pending* waiting = FindPending(serial, &key);
    if (!waiting)
        return;
    // Waiting stops first, so no further Response or timeout reaches this grab. A held key keeps
    // its session open, because closing it would end the shortcut; other outcomes close it.
    StopWaiting(*waiting);
    if (held)
        bound[key] = {waiting->sessionHandle, ShortcutId(waiting->trigger)};
    else
        CloseSession(bus.get(), waiting->sessionHandle);
    pending.erase(key);
    // The report comes last, when both maps are settled, so the receiver may grab or ungrab from
    // within it. The key is a copy and outlives the erased entry.
    if (reports)
        reports->HotKeyAnswered(key.first, key.second, answer);
}

bool PortalHotKeys::Ungrab(UINT modifiers, UINT virtualKey) {
    const Key key{modifiers, virtualKey};
    // A key is in at most one of the two maps. For a waiting grab the subscriptions and timeout go
    // first, then the portal is told to drop the request and the session. False means the key was
    // in neither map.
    if (auto waiting = pending.find(key); waiting != pending.end()) {
        StopWaiting(waiting->second);
        if (!waiting->second.requestPath.empty())
            CloseRequest(bus.get(), waiting->second.requestPath);
        CloseSession(bus.get(), waiting->second.sessionHandle);
        pending.erase(waiting);
        return true;
    }
    auto found = bound.find(key);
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
    // The "&" strings point into the signal's parameters and are copied when passed to Activated;
    // the timestamp and options are skipped.
    g_variant_get(parameters, "(&o&st@a{sv})", &session, &shortcutId, nullptr, nullptr);
    static_cast<PortalHotKeys*>(self)->Activated(session, shortcutId);
}

void PortalHotKeys::Activated(const std::string& sessionHandle, const std::string& shortcutId) {
    for (const auto& [key, binding] : bound)
        if (binding.sessionHandle == sessionHandle && binding.shortcutId == shortcutId && reports) {
            reports->HotKeyPressed(key.first, key.second);
            // Nothing may touch the loop after the report: a receiver that ungrabs the key erases
            // the entry the iterator stands on.
            return;
        }
}

} // namespace platform::x11
