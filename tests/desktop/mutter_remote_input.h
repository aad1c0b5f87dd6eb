// Real input on GNOME on Wayland: a session of mutter's org.gnome.Mutter.RemoteDesktop with a screen-cast
// stream of the primary monitor, whose coordinates absolute pointer motions are in. XTest into XWayland
// reaches only XWayland, not the shell's top bar or the compositor's own handling of the pointer.
#pragma once

#include "harness.h"
#include "platform/support/glib_ptr.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace desktop {

class MutterRemoteInput : public InputSink {
public:
    // On `bus`, mutter's session bus; null with the reason in error when mutter refused a step.
    static std::unique_ptr<MutterRemoteInput> Start(GDBusConnection* bus, std::string& error);
    ~MutterRemoteInput() override;

    void Motion(Point to) override;
    void Button(unsigned button, bool down) override;
    void Key(KeySym key, bool down) override;

private:
    MutterRemoteInput() = default;
    bool Notify(const char* method, GVariant* parameters);

    platform::GObjectPtr<GDBusConnection> bus;
    std::string session;
    std::string stream;
};

} // namespace desktop
