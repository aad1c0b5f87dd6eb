// What the Win32-shaped calls keep between calls: GDI objects, shell tables, resources, global memory, the
// files in use and the folders being searched. The platform holds one; the calls reach it as
// Win32State::Current().
#pragma once

#include "platform/win32/files_state.h"
#include "platform/win32/gdi_state.h"
#include "platform/win32/global_memory_state.h"
#include "platform/win32/module_state.h"
#include "platform/win32/shell_state.h"

namespace platform {

class Win32State {
public:
    Win32State();
    ~Win32State();
    Win32State(const Win32State&) = delete;
    Win32State& operator=(const Win32State&) = delete;

    // The state alive now; there is at most one at a time.
    static Win32State& Current();
    static bool Exists();

private:
    struct CurrentMark {
        explicit CurrentMark(Win32State* state);
        ~CurrentMark();
    } mark;

public:
    GdiState gdi;
    ShellState shell;
    ModuleState module;
    GlobalMemoryState memory;
    FilesInUse files;
    OpenFolders folders;
};

} // namespace platform
