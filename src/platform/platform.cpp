/*
 * Keeps the platform marked as current from before its model is made until after its last member
 * is destroyed.
 */
#include "platform/platform.h"

#include "platform/controls/controls.h"
#include "platform/support/current_slot.h"
#include "platform/win32/default_procedure.h"
#include "platform/win32/shell.h"

namespace platform {

Platform::CurrentMark::CurrentMark(Platform* platform) {
    CurrentSlot<Platform>::Mark(platform);
}

Platform::CurrentMark::~CurrentMark() {
    CurrentSlot<Platform>::Clear();
}

Platform::Platform(const DisplayMaker& makeDisplay)
    : mark(this), model(makeDisplay, ModelHooks{&DefaultWindowProcedure, &ForgetTrayIcons}) {
    // Registration waits for the body, when every member, the window system included, has been
    // built.
    RegisterBuiltInClasses();
}

Platform::~Platform() = default;

Platform& Platform::Current() {
    return CurrentSlot<Platform>::Get();
}

bool Platform::Exists() {
    return CurrentSlot<Platform>::Exists();
}

} // namespace platform
