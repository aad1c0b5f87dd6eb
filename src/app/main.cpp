// The launcher's entry: the real display, then the application object's run.
#include "app/login_app.h"
#include "platform/platform.h"
#include "platform/x11/gtk_display.h"

#include <cstdio>

namespace {

CLoginApp theApp;

} // namespace

int main(int argc, char** argv) {
    if (!platform::OpenGtk(argc, argv)) {
        std::fputs("yunzhan: no X display to show its windows on (set DISPLAY)\n", stderr);
        return 1;
    }
    // Everything the program keeps goes with the platform, its windows first, before the display closes.
    platform::Platform running(platform::MakeGtkDisplay);
    return AfxWinMain();
}
