// The launcher's entry: the real display, then the application object's run.
#include "app/login_app.h"
#include "platform/controls/controls.h"
#include "platform/window_system.h"
#include "platform/x11/gtk_display.h"

#include <cstdio>

namespace {

CLoginApp theApp;

} // namespace

int main(int argc, char** argv) {
    std::unique_ptr<platform::Display> display = platform::CreateGtkDisplay(argc, argv);
    if (!display) {
        std::fputs("yunzhan: no X display to show its windows on (set DISPLAY)\n", stderr);
        return 1;
    }
    platform::Windows().SetDisplay(display.get());
    platform::RegisterBuiltInClasses();
    const int exitCode = AfxWinMain();
    platform::Windows().SetDisplay(nullptr);
    return exitCode;
}
