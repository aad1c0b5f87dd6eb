// A window manager's unmap, map or state change, read against the window's state as it is when the launcher
// looks.
#include "platform/gtk/windows/window_manager_state.h"

#include <gtest/gtest.h>

namespace platform::x11 {
namespace {

// The two flags of now are whether the window is minimised and whether it is mapped. An empty
// iconic means the event tells nothing about minimising.
struct Case {
    const char* what;
    WindowManagerEvent event;
    WindowManagerState now;
    std::optional<bool> iconic;
};

TEST(WindowManagerStateTest, EachEventSaysWhatItCanWhateverCameAfterIt) {
    using enum WindowManagerEvent;
    // Unmapped means minimised unless the window is now neither minimised nor mapped, as on a
    // change of desktop. Mapped means not minimised, even if that has changed since. Only a state
    // change takes its answer from the present minimised flag.
    const Case cases[] = {
        {"unmapped and still minimised", Unmapped, {true, false}, true},
        {"unmapped, restored and mapped again since", Unmapped, {false, true}, true},
        {"unmapped, minimised and still mapped by its frame", Unmapped, {true, true}, true},
        {"unmapped, normal and unmapped: another desktop shown", Unmapped, {false, false}, std::nullopt},
        {"mapped, minimised again since", Mapped, {true, false}, false},
        {"mapped", Mapped, {false, true}, false},
        {"state now minimised", StateChanged, {true, true}, true},
        {"state now normal", StateChanged, {false, true}, false},
        {"state now normal on another desktop", StateChanged, {false, false}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IconicAfter(c.event, c.now), c.iconic) << c.what;
}

} // namespace
} // namespace platform::x11
