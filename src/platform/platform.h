// Everything the platform layer keeps, in one object: the Win32-shaped calls' state below, the window model
// and its display above it, and what the layers above the platform keep. `main` makes one for the program's
// run, each test one of its own; destroying it destroys every window first, then the display, then the rest,
// so nothing outlives it.
#pragma once

#include "platform/model/model.h"
#include "platform/upper_state.h"
#include "platform/win32/win32_state.h"

namespace platform {

class Platform {
public:
    using DisplayMaker = Model::DisplayMaker;

    // Makes the display (already current, so it may use the platform's services), connects it to the reports
    // and registers the built-in window classes.
    explicit Platform(const DisplayMaker& makeDisplay);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The platform alive now; there is at most one at a time.
    static Platform& Current();
    static bool Exists();

    // The one T a layer above keeps for the platform's life, made on first use (UI thread only).
    template <class T> T& State() { return upper.Get<T>(); }

private:
    // The first member: the platform is current from before its first part is made until its last has gone.
    struct CurrentMark {
        explicit CurrentMark(Platform* platform);
        ~CurrentMark();
    } mark;

    Win32State system;
    // Between the two: it goes after every window, whose last messages reach the framework's objects, and
    // before the calls' state it may still use.
    UpperState upper;
    // After the calls' state, so that it goes first: windows answer their last messages with all of it there.
    Model model;

public:
    DisplayReports& reports = model.reports;
    LoopState& loop = model.loop;
    InputState& input = model.input;
    GdiState& gdi = system.gdi;
    ShellState& shell = system.shell;
    ModuleState& module = system.module;
    GlobalMemoryState& memory = system.memory;
    FilesInUse& files = system.files;
    UiCallState& calls = model.calls;
    Display& display = model.display;
    WindowSystem& windows = model.windows;
};

} // namespace platform
