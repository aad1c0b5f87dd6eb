// Which of the model's places a window asks the window manager to hold as its own state.
#include "platform/gtk/windows/window_manager_mode.h"

#include <gtest/gtest.h>

namespace platform::x11 {
namespace {

// The first rectangle is the monitor, the second its work area. Here a panel takes the bottom 32
// pixels: 800 - 768.
constexpr ScreenFrame bottomPanel{{0, 0, 1280, 800}, {0, 0, 1280, 768}};
constexpr ScreenFrame topBar{{0, 0, 1280, 800}, {0, 32, 1280, 800}};
// Frames are in desktop coordinates, with this monitor starting at x = 1280, while the places in
// the cases count from the monitor's own corner.
constexpr ScreenFrame rightOfTwo{{1280, 0, 2560, 800}, {1280, 0, 2560, 768}};
constexpr ScreenFrame noPanels{{0, 0, 1280, 800}, {0, 0, 1280, 800}};

struct Case {
    const char* what;
    ScreenFrame frame;
    RECT place;
    WindowManagerMode mode;
};

TEST(WindowManagerModeTest, TheMonitorIsFullScreenAndTheWorkAreaMaximised) {
    // A place must match in both size and corner. {0, 16, 1280, 784} has the work area's height,
    // 784 - 16 = 768, but starts neither at the monitor's top, 0, nor at the work area's, 32, so
    // it is normal. Without panels both rectangles are equal, and full screen wins.
    const Case cases[] = {
        {"the monitor", bottomPanel, {0, 0, 1280, 800}, WindowManagerMode::FullScreen},
        {"the work area", bottomPanel, {0, 0, 1280, 768}, WindowManagerMode::Maximized},
        {"the work area's size at the monitor's corner, over a top bar",
         topBar,
         {0, 0, 1280, 768},
         WindowManagerMode::Maximized},
        {"the work area's size at its own corner", topBar, {0, 32, 1280, 800}, WindowManagerMode::Maximized},
        {"the work area's size elsewhere", topBar, {0, 16, 1280, 784}, WindowManagerMode::Normal},
        {"centred, smaller", bottomPanel, {140, 34, 1140, 734}, WindowManagerMode::Normal},
        {"one pixel short of the monitor", bottomPanel, {0, 0, 1280, 799}, WindowManagerMode::Normal},
        {"the monitor's size off its corner", bottomPanel, {1, 0, 1281, 800}, WindowManagerMode::Normal},
        {"the primary monitor on the right: the model's origin is its corner",
         rightOfTwo,
         {0, 0, 1280, 800},
         WindowManagerMode::FullScreen},
        {"the same, maximised", rightOfTwo, {0, 0, 1280, 768}, WindowManagerMode::Maximized},
        {"no panels: the monitor is full screen", noPanels, {0, 0, 1280, 800}, WindowManagerMode::FullScreen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModeForPlace(c.place, c.frame), c.mode) << c.what;
}

} // namespace
} // namespace platform::x11
