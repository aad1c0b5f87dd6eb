#include "platform/platform.h"

#include "platform/controls/controls.h"
#include "platform/win32/default_procedure.h"
#include "platform/win32/shell.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Read by other threads too (a worker posting to the loop).
std::atomic<Platform*> current{nullptr};

} // namespace

Platform::CurrentMark::CurrentMark(Platform* platform) {
    if (current) {
        std::fputs("yunzhan: a second platform while one runs\n", stderr);
        std::abort();
    }
    current = platform;
}

Platform::CurrentMark::~CurrentMark() {
    current = nullptr;
}

Platform::Platform(const DisplayMaker& makeDisplay)
    : mark(this), model(makeDisplay, ModelHooks{&DefaultWindowProcedure, &ForgetTrayIcons}) {
    RegisterBuiltInClasses();
}

Platform::~Platform() = default;

Platform& Platform::Current() {
    Platform* running = current.load();
    if (!running) {
        std::fputs("yunzhan: the platform was used before it was made or after it was gone\n", stderr);
        std::abort();
    }
    return *running;
}

bool Platform::Exists() {
    return current.load() != nullptr;
}

} // namespace platform
