// The model's desktop is the primary monitor, its corner the model's origin, wherever it lies on the X
// screen.
#include "platform/gtk/windows/screen_frame.h"

#include <gtest/gtest.h>

namespace platform::x11 {
namespace {

struct Case {
    const char* what;
    // The monitor's rectangle, then its work area, both as left, top, right, bottom on the X
    // screen, and a scale where the case needs one.
    ScreenFrame frame;
    // Relative to the monitor's corner: {1280, 0, 2560, 768} on a monitor that starts at x 1280
    // becomes {0, 0, 1280, 768}.
    RECT workArea;
    SIZE screen;
    POINT modelPoint;
    POINT screenPoint;
};

TEST(ScreenFrameTest, TheModelSeesOnlyThePrimaryMonitorFromItsCorner) {
    // The scale must not enter the conversion: at 2, the point (300, 132) still maps to itself. In
    // the last case the corner is (0, 800), so (-3, 10) becomes (-3, 810); the negative x shows
    // that a point off the monitor is moved but not clamped.
    const Case cases[] = {
        {"one monitor, a panel at the bottom",
         {{0, 0, 1280, 800}, {0, 0, 1280, 768}},
         {0, 0, 1280, 768},
         {1280, 800},
         {10, 20},
         {10, 20}},
        {"a scale of 2: 2560 x 1600 device pixels, the same logical pixels as at a scale of 1",
         {{0, 0, 1280, 800}, {0, 0, 1280, 784}, 2},
         {0, 0, 1280, 784},
         {1280, 800},
         {300, 132},
         {300, 132}},
        {"primary on the left of two",
         {{0, 0, 1280, 800}, {0, 0, 1280, 768}},
         {0, 0, 1280, 768},
         {1280, 800},
         {0, 0},
         {0, 0}},
        {"primary on the right of two",
         {{1280, 0, 2560, 800}, {1280, 0, 2560, 768}},
         {0, 0, 1280, 768},
         {1280, 800},
         {5, 7},
         {1285, 7}},
        {"primary below, a panel on its left",
         {{0, 800, 1024, 1568}, {48, 800, 1024, 1568}},
         {48, 0, 1024, 768},
         {1024, 768},
         {-3, 10},
         {-3, 810}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ModelWorkArea(c.frame), c.workArea);
        const SIZE screen = ModelScreenSize(c.frame);
        EXPECT_EQ(screen.cx, c.screen.cx);
        EXPECT_EQ(screen.cy, c.screen.cy);
        // The same pair of points is used in both directions, so FromScreen has to undo ToScreen
        // exactly.
        EXPECT_EQ(ToScreen(c.frame, c.modelPoint), c.screenPoint);
        EXPECT_EQ(FromScreen(c.frame, c.screenPoint), c.modelPoint);
    }
}

} // namespace
} // namespace platform::x11
