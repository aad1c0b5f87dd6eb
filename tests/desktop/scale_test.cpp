// A HiDPI desktop at 200 %: a 2560 x 1600 screen whose programs are asked for a scale of 2. The launcher lays
// itself out in logical pixels; on screen everything is twice as large and where it belongs, and the artwork
// is its drawing at twice the size, sharp to the device pixel.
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
    // The work area in device pixels, as the window manager publishes it.
    Rect Area() const { return *WorkArea(X()); }
    // A window of a logical size centred in the work area, in device pixels.
    Rect Centred(int width, int height) const {
        const Rect area = Area();
        return {area.x + (area.width / scale - width) / 2 * scale,
                area.y + (area.height / scale - height) / 2 * scale, width * scale, height * scale};
    }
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

// How a part of a picture's opaque pixels shows on the screen with the picture's top-left at `at` (device
// pixels). The telling pixels are those where the picture differs from its half-size drawing stretched to it:
// there the screen tells a sharp drawing from a stretched one.
struct Shown {
    int opaque = 0;
    int telling = 0;
    double exactly = 0;        // share of the opaque pixels shown as drawn
    double tellingExactly = 0; // share of the telling pixels shown as drawn
};

Shown ShownExactly(const Image& shot, Point at, const Image& large, const Image& small, const Rect& part) {
    Shown shown;
    int same = 0;
    int tellingSame = 0;
    for (int y = part.y; y < part.y + part.height; ++y) {
        for (int x = part.x; x < part.x + part.width; ++x) {
            if (large.AlphaAt(x, y) != 255)
                continue;
            ++shown.opaque;
            const bool asDrawn = Near(shot.PixelAtRoot({at.x + x, at.y + y}), large.PixelAt(x, y), 3);
            same += asDrawn;
            if (!Near(small.PixelAt(x / scale, y / scale), large.PixelAt(x, y), 3)) {
                ++shown.telling;
                tellingSame += asDrawn;
            }
        }
    }
    shown.exactly = shown.opaque ? double(same) / shown.opaque : 0;
    shown.tellingExactly = shown.telling ? double(tellingSame) / shown.telling : 0;
    return shown;
}

// A part shown sharp: nearly every pixel as drawn, and the telling ones, a fair number, too.
::testing::AssertionResult ShownSharp(const Shown& shown, const Rect& part) {
    if (shown.telling < part.width * part.height / 20)
        return ::testing::AssertionFailure() << "only " << shown.telling << " telling pixels in " << part;
    if (shown.exactly < 0.99 || shown.tellingExactly < 0.97)
        return ::testing::AssertionFailure()
               << shown.exactly << " of " << shown.opaque << " pixels and " << shown.tellingExactly << " of "
               << shown.telling << " telling pixels of " << part << " shown as drawn";
    return ::testing::AssertionSuccess();
}

TEST_F(ScaleTwoTest, TheLoginWindowIsCentredInDevicePixelsAndLetsClicksThroughWhereItsArtworkIsClear) {
    ASSERT_TRUE(WaitForLoginScreen(Launcher().Pid()));
    Window login = *LoginWindow(Launcher().Pid());
    const Rect rect = Geometry(login);
    EXPECT_EQ(rect, Centred(980, 668));
    EXPECT_EQ(Geometry(*LoginPanel(Launcher().Pid())), rect);

    // The artwork at twice its size is what the screen shows, so the input shape follows its clear pixels.
    std::optional<Image> artwork = Image::LoadPng(SourceFile("res/png/155@2x.png"));
    ASSERT_TRUE(artwork);
    // A logical pixel is clear when its four device pixels are.
    auto clear = [&](int x, int y) {
        return artwork->AlphaAt(2 * x, 2 * y) == 0 && artwork->AlphaAt(2 * x + 1, 2 * y) == 0 &&
               artwork->AlphaAt(2 * x, 2 * y + 1) == 0 && artwork->AlphaAt(2 * x + 1, 2 * y + 1) == 0;
    };
    // A row of the artwork clear at its left end, then solid: the input shape follows it to the logical
    // pixel, two device pixels.
    int row = 0;
    int solidFrom = 980;
    for (; row < 668 && solidFrom == 980; ++row)
        for (solidFrom = 0; solidFrom < 980 && clear(solidFrom, row);)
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
                                artwork->PixelAt(240 * scale, 620 * scale), 3);
        },
        10s, "the artwork on screen at twice its size"));
    EXPECT_TRUE(Near(shot->PixelAtRoot({rect.x + 1, rect.y + 1}), shot->PixelAtRoot({5, 5}), 3))
        << "a clear corner shows the desktop behind it";
}

TEST_F(ScaleTwoTest, TheLoginArtworkIsShownAtTwiceItsSizeToTheDevicePixel) {
    ASSERT_TRUE(WaitForLoginScreen(Launcher().Pid()));
    const Rect rect = Geometry(*LoginWindow(Launcher().Pid()));
    std::optional<Image> large = Image::LoadPng(SourceFile("res/png/155@2x.png"));
    std::optional<Image> small = Image::LoadPng(SourceFile("res/png/155.png"));
    ASSERT_TRUE(large && small);
    // The title's glyphs over the stone, the seal and the painting's crests: fine edges and grain.
    const Rect parts[] = {{560, 160, 800, 100}, {40, 40, 560, 200}, {100, 1100, 400, 180}};
    for (const Rect& part : parts) {
        Shown shown;
        EXPECT_TRUE(WaitUntil(
            [&] {
                std::optional<Image> shot = recorder->Take("scale 2 login artwork");
                if (!shot)
                    return false;
                shown = ShownExactly(*shot, {rect.x, rect.y}, *large, *small, part);
                return bool(ShownSharp(shown, part));
            },
            10s, "the artwork drawn at twice its size"))
            << ShownSharp(shown, part).message();
    }
}

TEST_F(ScaleTwoTest, TheTitleBarButtonsAreShownAtTwiceTheirSizeToTheDevicePixel) {
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    ASSERT_TRUE(WaitForGeometry(game, Maximised(), "maximised over the work area"));
    // The pointer away from the bar, so every button shows its first slice.
    input->MoveMouse(1200, 900);
    struct Case {
        const char* png;
        TitleButton button;
    };
    const Case cases[] = {
        {"166", closeButton}, {"164", bossKeyButton}, {"170", refreshButton}, {"1000", cleanCacheButton}};
    const Rect bar = Geometry(game);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        std::optional<Image> large = Image::LoadPng(SourceFile(std::string("res/png/") + c.png + "@2x.png"));
        std::optional<Image> small = Image::LoadPng(SourceFile(std::string("res/png/") + c.png + ".png"));
        ASSERT_TRUE(large && small);
        const Point at{bar.x + bar.width - c.button.fromRight * scale, bar.y};
        const Rect slice{0, 0, c.button.width * scale, 30 * scale};
        Shown shown;
        EXPECT_TRUE(WaitUntil(
            [&] {
                std::optional<Image> shot = recorder->Take(std::string("scale 2 title bar ") + c.png);
                if (!shot)
                    return false;
                shown = ShownExactly(*shot, at, *large, *small, slice);
                return bool(ShownSharp(shown, slice));
            },
            10s, "the button's first slice drawn at twice its size"))
            << ShownSharp(shown, slice).message();
    }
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
