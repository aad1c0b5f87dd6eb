#include "platform/win32/win32_state.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Read by other threads too (a download's worker marking its file in use).
std::atomic<Win32State*> current{nullptr};

} // namespace

Win32State::CurrentMark::CurrentMark(Win32State* state) {
    if (current) {
        std::fputs("yunzhan: a second platform while one runs\n", stderr);
        std::abort();
    }
    current = state;
}

Win32State::CurrentMark::~CurrentMark() {
    current = nullptr;
}

Win32State::Win32State() : mark(this) {}

Win32State::~Win32State() = default;

Win32State& Win32State::Current() {
    Win32State* running = current.load();
    if (!running) {
        std::fputs("yunzhan: the platform was used before it was made or after it was gone\n", stderr);
        std::abort();
    }
    return *running;
}

bool Win32State::Exists() {
    return current.load() != nullptr;
}

} // namespace platform
