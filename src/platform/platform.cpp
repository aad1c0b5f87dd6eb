#include "platform/platform.h"

#include "platform/controls/controls.h"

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
    : mark(this), displayOwner(makeDisplay()), display(*displayOwner), windows(display.TopLevels()) {
    display.Connect(&reports);
    RegisterBuiltInClasses();
}

Platform::~Platform() {
    windows.DestroyAll();
    display.Connect(nullptr);
    // The display's parts may still let go of what they registered here (a file in use, a source).
    displayOwner.reset();
}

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

WindowSystem& Windows() {
    return Platform::Current().windows;
}

} // namespace platform
