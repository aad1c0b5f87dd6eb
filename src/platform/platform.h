// Everything the platform layer keeps, in one object: the display, the window model, the message loop, input,
// drawing and shell state. `main` makes one for the program's run, each test one of its own; destroying it
// destroys every window first, then the display, then the rest, so nothing outlives it.
#pragma once

#include "platform/display.h"
#include "platform/display_reports.h"
#include "platform/files_state.h"
#include "platform/gdi_state.h"
#include "platform/global_memory_state.h"
#include "platform/input_state.h"
#include "platform/loop_state.h"
#include "platform/module_state.h"
#include "platform/shell_state.h"
#include "platform/ui_call_state.h"
#include "platform/window_system.h"

#include <functional>
#include <memory>

namespace platform {

class Platform {
public:
    using DisplayMaker = std::function<std::unique_ptr<Display>()>;

    // Makes the display (already current, so it may use the platform's services), connects it to the reports
    // and registers the built-in window classes.
    explicit Platform(const DisplayMaker& makeDisplay);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The platform alive now; there is at most one at a time.
    static Platform& Current();
    static bool Exists();

private:
    // The first member: the platform is current from before its first part is made until its last has gone.
    struct CurrentMark {
        explicit CurrentMark(Platform* platform);
        ~CurrentMark();
    } mark;

public:
    DisplayReports reports{*this};
    LoopState loop;
    InputState input;
    GdiState gdi;
    ShellState shell;
    ModuleState module;
    GlobalMemoryState memory;
    FilesInUse files;
    UiCallState calls;

private:
    std::unique_ptr<Display> displayOwner; // made first among the parts that need it

public:
    Display& display;
    // Last, so that it goes first: windows answer their last messages with everything else still there.
    WindowSystem windows;
};

inline Display& CurrentDisplay() {
    return Platform::Current().display;
}

} // namespace platform
