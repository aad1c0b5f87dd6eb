/*
 * Feeds pointer and keyboard input to mutter through blocking D-Bus calls. Start makes a
 * remote-desktop session, links a screen cast to it by session id, records a monitor and starts
 * the session, with later steps using the paths and the id that earlier ones returned. Motion,
 * Button and Key then go through Notify to that session, and the destructor stops it.
 */
#include "mutter_remote_input.h"

#include <linux/input-event-codes.h>

namespace desktop {
namespace {

constexpr char remoteDesktop[] = "org.gnome.Mutter.RemoteDesktop";
constexpr char screenCast[] = "org.gnome.Mutter.ScreenCast";

// Waits up to 5 seconds for the reply. On failure the result is null and error holds the method's
// name and the reason; on success error is left as it was.
platform::GVariantPtr CallOn(GDBusConnection* bus, const char* name, const std::string& path,
                             const char* interface, const char* method, GVariant* parameters,
                             std::string& error) {
    GError* rawError = nullptr;
    platform::GVariantPtr reply(g_dbus_connection_call_sync(bus, name, path.c_str(), interface, method,
                                                            parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                                                            nullptr, &rawError));
    platform::GErrorPtr failure(rawError);
    if (failure)
        error = std::string(method) + ": " + failure->message;
    return reply;
}

std::string ObjectPath(const platform::GVariantPtr& reply) {
    const gchar* path = nullptr;
    // The & format lends a pointer into the reply, so the path is copied into a string on return.
    g_variant_get_child(reply.get(), 0, "&o", &path);
    return path ? path : "";
}

} // namespace

std::unique_ptr<MutterRemoteInput> MutterRemoteInput::Start(GDBusConnection* connection, std::string& error) {
    std::unique_ptr<MutterRemoteInput> input(new MutterRemoteInput);
    // The object takes a reference of its own, because the destructor still needs the connection
    // to send Stop.
    input->bus = platform::AdoptGObject(G_DBUS_CONNECTION(g_object_ref(connection)));
    // The remote-desktop session, then a screen cast of the primary monitor in it: absolute motions are
    // given in a stream's coordinates.
    platform::GVariantPtr created = CallOn(connection, remoteDesktop, "/org/gnome/Mutter/RemoteDesktop",
                                           remoteDesktop, "CreateSession", nullptr, error);
    if (!created)
        return nullptr;
    input->session = ObjectPath(created);
    const std::string sessionInterface = std::string(remoteDesktop) + ".Session";
    platform::GVariantPtr id =
        CallOn(connection, remoteDesktop, input->session, "org.freedesktop.DBus.Properties", "Get",
               g_variant_new("(ss)", sessionInterface.c_str(), "SessionId"), error);
    if (!id)
        return nullptr;
    // Get answers with a variant inside a tuple, so (<'abc'>,) is opened in two steps to reach
    // 'abc'.
    platform::GVariantPtr idValue(g_variant_get_child_value(id.get(), 0));
    platform::GVariantPtr idText(g_variant_get_variant(idValue.get()));
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "remote-desktop-session-id",
                          g_variant_new_string(g_variant_get_string(idText.get(), nullptr)));
    platform::GVariantPtr cast = CallOn(connection, screenCast, "/org/gnome/Mutter/ScreenCast", screenCast,
                                        "CreateSession", g_variant_new("(a{sv})", &properties), error);
    if (!cast)
        return nullptr;
    const std::string castSession = ObjectPath(cast);
    const std::string castInterface = std::string(screenCast) + ".Session";
    // The empty connector name is the primary monitor.
    platform::GVariantPtr recorded = CallOn(connection, screenCast, castSession, castInterface.c_str(),
                                            "RecordMonitor", g_variant_new("(sa{sv})", "", nullptr), error);
    if (!recorded)
        return nullptr;
    input->stream = ObjectPath(recorded);
    // Starting comes last, once the stream belongs to the session; only success matters, so the
    // reply is dropped.
    if (!CallOn(connection, remoteDesktop, input->session, sessionInterface.c_str(), "Start", nullptr, error))
        return nullptr;
    return input;
}

// Also runs when Start gives up halfway, which ends a session already created. A refusal is
// ignored here and fails no test.
MutterRemoteInput::~MutterRemoteInput() {
    std::string ignored;
    CallOn(bus.get(), remoteDesktop, session, "org.gnome.Mutter.RemoteDesktop.Session", "Stop", nullptr,
           ignored);
}

// A refused call marks the running test as failed but lets it go on.
bool MutterRemoteInput::Notify(const char* method, GVariant* parameters) {
    std::string error;
    const bool taken = CallOn(bus.get(), remoteDesktop, session, "org.gnome.Mutter.RemoteDesktop.Session",
                              method, parameters, error) != nullptr;
    EXPECT_TRUE(taken) << error;
    return taken;
}

// The d format reads doubles from the variable arguments, hence the casts.
void MutterRemoteInput::Motion(Point to) {
    Notify("NotifyPointerMotionAbsolute", g_variant_new("(sdd)", stream.c_str(), double(to.x), double(to.y)));
}

void MutterRemoteInput::Button(unsigned button, bool down) {
    // X's buttons 1, 2 and 3 are the left, middle and right; mutter takes the kernel's codes.
    const int code = button == Button3 ? BTN_RIGHT : button == Button2 ? BTN_MIDDLE : BTN_LEFT;
    Notify("NotifyPointerButton", g_variant_new("(ib)", code, gboolean(down)));
}

// KeySym can be 64 bits wide while the u format reads 32, hence the cast.
void MutterRemoteInput::Key(KeySym key, bool down) {
    Notify("NotifyKeyboardKeysym", g_variant_new("(ub)", guint32(key), gboolean(down)));
}

} // namespace desktop
