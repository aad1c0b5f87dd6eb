// The launcher's entry: the real display, then the application object's run.
#include "app/command_line.h"
#include "app/login_app.h"
#include "app/operator_site.h"
#include "platform/gtk/gtk_display.h"
#include "platform/platform.h"

#include <malloc.h>

#include <cstdio>
#include <iostream>

namespace {

CLoginApp theApp;

} // namespace

int main(int argc, char** argv) {
    if (std::optional<int> status = app::AnswerCommandLine({argv + 1, argv + argc}, std::cout, std::cerr))
        return *status;
    // Window-sized pictures come and go with each repaint; above a fixed size their memory goes back to the
    // system when freed instead of staying in the heap, as glibc's sliding threshold would keep it.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // GTK sees no arguments: none of its own options may change what the launcher does.
    int gtkArgc = 1;
    if (!platform::OpenGtk(gtkArgc, argv)) {
        std::fputs("yunzhan: no X display to show its windows on (set DISPLAY)\n", stderr);
        return 1;
    }
    // Everything the program keeps goes with the platform, its windows first, before the display closes.
    // Pages trust the system's store, and the operator's own certificate for its login host alone.
    const platform::x11::LoginSite loginSite{app::LoginHost(), app::TrustedCertificateFile()};
    platform::Platform running([&] { return platform::MakeGtkDisplay(loginSite); });
    return AfxWinMain();
}
