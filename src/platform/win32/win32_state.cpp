/*
 * Registers the one Win32State in a CurrentSlot for its whole lifetime.
 */
#include "platform/win32/win32_state.h"

#include "platform/support/current_slot.h"

namespace platform {

Win32State::CurrentMark::CurrentMark(Win32State* state) {
    CurrentSlot<Win32State>::Mark(state);
}

Win32State::CurrentMark::~CurrentMark() {
    CurrentSlot<Win32State>::Clear();
}

// The mark is declared before the tables, so it is set before they are built and cleared after
// they are destroyed.
Win32State::Win32State() : mark(this) {}

Win32State::~Win32State() = default;

Win32State& Win32State::Current() {
    return CurrentSlot<Win32State>::Get();
}

bool Win32State::Exists() {
    return CurrentSlot<Win32State>::Exists();
}

} // namespace platform
