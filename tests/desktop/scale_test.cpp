// A HiDPI desktop at 200 %: a 2560 x 1600 screen whose programs are asked for a scale of 2. The launcher lays
// itself out in logical pixels; on screen everything is twice as large and where it belongs.
#include "launcher_fixture.h"

#include <X11/extensions/shape.h>

namespace desktop {
namespace {

constexpr int scale = 2;

class ScaleTwoTest : public LauncherTest {
protected:
    void SetUp() override {
        desktopOptions.width = 2560;
        desktopOptions.height = 1600;
        desktopOptions.scale = scale;
        LauncherTest::SetUp();
    }
    ::testing::AssertionResult WaitForGeometry(Window window, const Rect& expected, const char* what) {
        ::testing::AssertionResult result = WaitUntil([&] { return Geometry(window) == expected; }, 5s, what);
        if (!result)
            result << " (at " << Geometry(window) << ", expected " << expected << ")";
        return result;
    }
    // The work area in device pixels, as the window manager publishes it.
    Rect Area() const { return *WorkArea(X()); }
    // A window of a logical size centred in the work area, in device pixels.
    Rect Centred(int width, int height) const {
        const Rect area = Area();
        return {area.x + (area.width / scale - width) / 2 * scale,
                area.y + (area.height / scale - height) / 2 * scale, width * scale, height * scale};
    }
    Rect Maximised() const { return {0, 0, Area().width, Area().height}; }
    Rect FullScreen() const { return {0, 0, 2560, 1600}; }
    void Click(Window game, TitleButton button) {
        ClickButton(TitleButtonCentre(Geometry(game), Geometry(game).width, button, scale));
    }
};

// The device pixels of a window's input shape.
bool InInputShape(::Display* x, Window window, Point local) {
    int count = 0;
    int ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(x, window, ShapeInput, &count, &ordering);
    bool inside = false;
    for (int index = 0; index < count; ++index) {
        const XRectangle& r = rectangles[index];
        inside = inside ||
                 (local.x >= r.x && local.y >= r.y && local.x < r.x + r.width && local.y < r.y + r.height);
    }
    if (rectangles)
        XFree(rectangles);
    return inside;
}

TEST_F(ScaleTwoTest, TheLoginWindowIsCentredInDevicePixelsAndLetsClicksThroughWhereItsArtworkIsClear) {
    ASSERT_TRUE(WaitForLoginScreen(Launcher().Pid()));
    Window login = *LoginWindow(Launcher().Pid());
    const Rect rect = Geometry(login);
    EXPECT_EQ(rect, Centred(980, 668));
    EXPECT_EQ(Geometry(*LoginPanel(Launcher().Pid())), rect);

    std::optional<Image> artwork = Image::LoadPng(SourceFile("res/png/155.png"));
    ASSERT_TRUE(artwork);
    // A row of the artwork clear at its left end, then solid: the input shape follows it at twice the size,
    // to the device pixel.
    int row = 0;
    int solidFrom = 980;
    for (; row < 668 && solidFrom == 980; ++row)
        for (solidFrom = 0; solidFrom < 980 && artwork->AlphaAt(solidFrom, row) == 0;)
            ++solidFrom;
    --row;
    ASSERT_GT(solidFrom, 0);
    ASSERT_LT(solidFrom, 980);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return InInputShape(X(), login, {solidFrom * scale, row * scale});
        },
        5s, "the input shape of the artwork"));
    EXPECT_FALSE(InInputShape(X(), login, {solidFrom * scale - 1, row * scale}));
    EXPECT_TRUE(InInputShape(X(), login, {solidFrom * scale + 1, row * scale + 1}));
    EXPECT_FALSE(InInputShape(X(), login, {0, 0}));

    std::optional<Image> shot;
    ASSERT_TRUE(WaitUntil(
        [&] {
            shot = recorder->Take("scale 2 login screen");
            return shot && Near(shot->PixelAtRoot({rect.x + 240 * scale, rect.y + 620 * scale}),
                                artwork->PixelAt(240, 620), 6);
        },
        10s, "the artwork on screen at twice its size"));
    EXPECT_TRUE(Near(shot->PixelAtRoot({rect.x + 1, rect.y + 1}), shot->PixelAtRoot({5, 5}), 3))
        << "a clear corner shows the desktop behind it";
}

TEST_F(ScaleTwoTest, EveryModeFillsItsPartOfTheScreenAndTheTitleBarButtonsAreWhereTheyAreDrawn) {
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    EXPECT_TRUE(WaitForGeometry(game, Maximised(), "maximised over the work area"));
    input->MoveMouse(100, 800);
    recorder->Take("scale 2 game maximised");

    Click(game, restoreButton);
    ASSERT_TRUE(WaitForGeometry(game, Centred(1000, 700), "normal mode, centred"));
    Click(game, restoreButton); // the maximise button in the same place
    ASSERT_TRUE(WaitForGeometry(game, Maximised(), "maximised again"));
    Click(game, fullScreenButton);
    ASSERT_TRUE(WaitForGeometry(game, FullScreen(), "full screen"));
    input->KeyTap(XK_F11);
    ASSERT_TRUE(WaitForGeometry(game, Maximised(), "out of full screen"));
}

} // namespace
} // namespace desktop
