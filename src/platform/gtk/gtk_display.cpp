/*
 * Joins the windows, the shell and the web engine of the X11 desktop into the one Display the
 * platform works with. Reports go to the windows and the shell through Connect.
 */
#include "platform/gtk/gtk_display.h"

#include "platform/gtk/shell/gtk_shell.h"
#include "platform/gtk/web/gtk_web_engine.h"
#include "platform/gtk/windows/gtk_windows.h"

#include <gtk/gtk.h>

namespace platform {

namespace {

class GtkDisplay final : public Display {
public:
    explicit GtkDisplay(const x11::LoginSite& loginSite) : web(windows, loginSite) {}

    WindowDisplay& TopLevels() override { return windows; }
    ShellDisplay& Shell() override { return shell; }
    WebEngine& Web() override { return web; }
    void Connect(DisplayReports* reports) override {
        windows.Connect(reports);
        shell.Connect(reports);
    }

private:
    // Declared first because the shell keeps a reference to it and the web engine is built from
    // it; destroyed last for the same reason.
    x11::GtkWindows windows;
    x11::GtkShell shell{windows};
    x11::GtkWebEngine web;
};

} // namespace

// The backend must be chosen before gtk_init_check opens the display; later the choice has no
// effect.
bool OpenGtk(int& argc, char** argv) {
    // Global hot keys and window placement need X11; on Wayland this runs through XWayland.
    gdk_set_allowed_backends("x11");
    return gtk_init_check(&argc, &argv);
}

std::unique_ptr<Display> MakeGtkDisplay(const x11::LoginSite& loginSite) {
    return std::make_unique<GtkDisplay>(loginSite);
}

} // namespace platform
