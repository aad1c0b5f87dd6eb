#include "screen_checks.h"

namespace desktop {

namespace {

// The login page's moon, the frame of the game page's status box and the sky of its stage picture.
constexpr Rgb moon{235, 226, 194};
constexpr Rgb statusFrame{95, 143, 124};
constexpr Rgb stageSky{84, 112, 124};

} // namespace

bool LoginPageDrawn(const Image& screen, const Rect& login) {
    const Point page{login.x + pageInPanel.x, login.y + pageInPanel.y};
    // The sky alone is the page's background, drawn before its content: the moon and the gold button come
    // with the content. The button is the form's sign-in, or "进入游戏" once the page knows a signed-in
    // player (it asks the site after its first paint, and under load that answer may come before the first
    // paint).
    auto gold = [&](Point at) {
        const Rgb button = screen.PixelAtRoot(at);
        return button.r >= button.b + 30;
    };
    return Near(screen.PixelAtRoot({page.x + 527, page.y + 53}), moon, 25) &&
           (gold({page.x + 300, page.y + 319}) || gold({page.x + 430, page.y + 265}));
}

bool GamePageDrawn(const Image& screen, Point page) {
    // The stage is filled with a plain colour until its picture has loaded.
    if (!Near(screen.PixelAtRoot({page.x + 200, page.y + 100}), stageSky, 12))
        return false;
    // The box's left edge is a one-pixel line 12 pixels in, below its top at 10.
    for (int y = page.y + 12; y < page.y + 40; ++y)
        if (Near(screen.PixelAtRoot({page.x + 12, y}), statusFrame, 10))
            return true;
    return false;
}

bool QuestionDrawn(const Image& screen, const Rect& dialog) {
    struct Picture {
        Point at; // the picture's top-left corner in the dialog
        const char* strip;
    };
    const Picture pictures[] = {{{40, 72}, "res/png/175.png"}, {{140, 72}, "res/png/176.png"}};
    for (const Picture& picture : pictures) {
        std::optional<Image> strip = Image::LoadPng(LauncherDesktop::SourceFile(picture.strip));
        for (Point in : {Point{8, 6}, Point{8, 20}, Point{60, 13}})
            if (!strip ||
                !Near(screen.PixelAtRoot({dialog.x + picture.at.x + in.x, dialog.y + picture.at.y + in.y}),
                      strip->PixelAt(in.x, in.y), 6))
                return false;
    }
    return true;
}

bool TitleBarLaidOut(const Image& screen, const Rect& game, bool maximised) {
    struct Shown {
        TitleButton button;
        const char* strip;
    };
    const Shown shown[] = {
        {closeButton, "res/png/166.png"},
        {restoreButton, maximised ? "res/png/189.png" : "res/png/168.png"},
        {minimizeButton, "res/png/169.png"},
        {fullScreenButton, "res/png/167.png"},
        {bossKeyButton, "res/png/164.png"},
        {cleanCacheButton, "res/png/1000.png"},
        {refreshButton, "res/png/170.png"},
        {changeServerButton, "res/png/171.png"},
    };
    for (const Shown& item : shown) {
        std::optional<Image> strip = Image::LoadPng(LauncherDesktop::SourceFile(item.strip));
        const Point at{game.x + game.width - item.button.fromRight + item.button.width / 2, game.y + 20};
        if (!strip || !Near(screen.PixelAtRoot(at), strip->PixelAt(item.button.width / 2, 20), 6))
            return false;
    }
    return true;
}

} // namespace desktop
