// The confirmation dialog on the headless display, run modally as its callers run it: texts by mode, the
// places of its controls, the result of every click region and key, and white text over its picture.
#include "game/confirm_dlg.h"
#include "platform/support/c_handle.h"

#include "platform/model/input.h"
#include "platform/win32/module.h"
#include "platform/win32/win_api.h"
#include "unit/skin_test_support.h"
#include "unit/user_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using platform::Windows;
using skintest::Channel;
using skintest::PixelAt;

// Each test opens real dialog objects on the headless display and compares what is shown with the
// dialog's own picture, loaded separately here.
class ConfirmDlgTest : public skintest::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The picture behind the dialog's face, used as the reference for every pixel that should
        // show neither text nor a button.
        background.reset(LoadBitmapW(AfxGetResourceHandle(), 177));
        ASSERT_NE(background, nullptr);
    }

    // Runs the dialog modally; once it shows and has painted, the action plays the user. The dialog is ended
    // with timedOut if no result comes within the deadline.
    INT_PTR Run(CConfirmDlg& dialog, std::function<void(HWND)> action) {
        // Registered before the dialog runs, because the modal call below returns only once the
        // dialog has ended.
        display.AnswerDialog(CConfirmDlg::templateNumber, std::move(action));
        const skintest::ModalRun run = skintest::DoModalWithin(dialog);
        EXPECT_FALSE(run.expired) << "the dialog gave no result in time";
        return run.result;
    }

    // Runs the dialog in a mode, looks at it and closes it.
    void Inspect(int mode, const std::function<void(CConfirmDlg&, HWND)>& look) {
        // The mode is set before the dialog opens, since the texts are looked at as soon as it
        // shows. The result is dropped: here the dialog is closed only so that the modal run ends.
        CConfirmDlg dialog;
        dialog.mode = mode;
        Run(dialog, [&](HWND window) {
            look(dialog, window);
            dialog.EndDialog(IDCANCEL);
        });
    }

    // Coordinates are those of the dialog's face, as the picture covers it from its top left
    // corner at one pixel to one.
    std::uint32_t BackgroundPixel(int x, int y) const { return PixelAt(background->surface.get(), x, y); }

    platform::CHandle<HBITMAP__, DeleteObject> background;
};

// Modes 0 and 1 bring texts of their own; 2 and -1 stand for any other value and leave a shared
// pair. Their message ends in a full-width question mark, which tells it apart from the one in
// mode 0.
TEST_F(ConfirmDlgTest, TextsFollowTheMode) {
    struct Case {
        int mode;
        std::u16string title;
        std::u16string message;
    };
    const Case cases[] = {
        {0, u"关闭游戏", u"确定要退出游戏吗?"},
        {1, u"选服", u"是否退出当前游戏\uFF0C重新选择新服务器?"},
        {2, u"Static", u"确定要退出游戏吗\uFF1F"},
        {-1, u"Static", u"确定要退出游戏吗\uFF1F"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mode);
        Inspect(test.mode, [&](CConfirmDlg& dialog, HWND) {
            EXPECT_EQ(dialog.titleText.GetWindowText(), test.title);
            EXPECT_EQ(dialog.messageText.GetWindowText(), test.message);
        });
    }
}

TEST_F(ConfirmDlgTest, ControlsSitAtTheirPixelPlacesWithCancelAboveOk) {
    Inspect(0, [&](CConfirmDlg& dialog, HWND window) {
        const platform::WindowRecord* record = Windows().Find(window);
        // The dialog is 256 x 110, so its left is (1280 - 256) / 2 = 512 and its top (760 - 110) /
        // 2 = 325.
        EXPECT_EQ(record->rect, (RECT{512, 325, 768, 435})); // centred in the 1280 x 760 work area
        // The button windows are 256 wide although their pictures are only 74, so OK's window runs
        // on beneath Cancel's from x = 140. Which of them is on top therefore decides who gets a
        // click there.
        EXPECT_EQ(Windows().Find(dialog.okButton.m_hWnd)->rect, (RECT{40, 72, 296, 98}));
        EXPECT_EQ(Windows().Find(dialog.cancelButton.m_hWnd)->rect, (RECT{140, 72, 396, 98}));
        EXPECT_EQ(Windows().Find(dialog.titleText.m_hWnd)->rect, (RECT{79, 10, 179, 40}));
        EXPECT_EQ(Windows().Find(dialog.messageText.m_hWnd)->rect, (RECT{28, 34, 228, 100}));
        // Children are listed from the bottom up: Cancel comes last and so lies above OK.
        EXPECT_EQ(record->children, (std::vector<HWND>{dialog.titleText.m_hWnd, dialog.messageText.m_hWnd,
                                                       dialog.okButton.m_hWnd, dialog.cancelButton.m_hWnd}));
        EXPECT_EQ(GetFocus(), dialog.okButton.m_hWnd);
        // From 40, a width of 74 puts the end of OK's picture at 114; the slice height of 26 fits
        // the rows 72 to 98.
        EXPECT_EQ(dialog.okButton.imageWidth, 74);
        EXPECT_EQ(dialog.cancelButton.sliceHeight, 26);
    });
}

// The whole button window takes clicks, not just its picture. The x values sit on both sides of
// each border: 113 and 114 at the end of OK's picture, 139 and 140 where Cancel's window begins,
// 213 and 214 at the end of Cancel's picture.
TEST_F(ConfirmDlgTest, ClickRegionsGiveTheirResults) {
    struct Case {
        int x;
        INT_PTR result;
    };
    // OK's picture, the strip of OK's window left of Cancel, Cancel's picture, Cancel's window right of it.
    const Case cases[] = {{40, IDOK},      {76, IDOK},      {113, IDOK},     {114, IDOK},
                          {126, IDOK},     {139, IDOK},     {140, IDCANCEL}, {180, IDCANCEL},
                          {213, IDCANCEL}, {214, IDCANCEL}, {240, IDCANCEL}, {255, IDCANCEL}};
    // Each press comes ten seconds after the one before, too late for two of them to count as a
    // double click.
    std::uint32_t time = 1000;
    for (const Case& test : cases) {
        // The first, a middle and the last row of the buttons, whose bottom edge at 98 is no
        // longer part of them.
        for (int y : {72, 85, 97}) {
            SCOPED_TRACE(testing::Message() << "x " << test.x << ", y " << y);
            CConfirmDlg dialog;
            time += 10000;
            const INT_PTR result = Run(dialog, [&](HWND window) {
                usertest::User().ButtonPressed(window, {test.x, y}, platform::MouseButton::Left, time);
                usertest::User().ButtonReleased(window, {test.x, y}, platform::MouseButton::Left);
            });
            EXPECT_EQ(result, test.result);
        }
    }
}

// Enter confirms, and every other way out cancels, in both modes.
TEST_F(ConfirmDlgTest, KeysAndCloseRequestsGiveTheirResults) {
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        INT_PTR result;
    };
    const Case cases[] = {
        {"Enter", [](HWND window) { usertest::User().KeyPressed(window, VK_RETURN); }, IDOK},
        {"Escape", [](HWND window) { usertest::User().KeyPressed(window, VK_ESCAPE); }, IDCANCEL},
        {"close request from the window manager",
         [](HWND window) { usertest::User().CloseRequested(window); }, IDCANCEL},
        {"WM_CLOSE", [](HWND window) { SendMessageW(window, WM_CLOSE, 0, 0); }, IDCANCEL},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (int mode : {0, 1}) {
            // A new object for each run, so no state left by an earlier result can decide this
            // one.
            CConfirmDlg dialog;
            dialog.mode = mode;
            EXPECT_EQ(Run(dialog, test.act), test.result);
        }
    }
}

TEST_F(ConfirmDlgTest, TitleIsArialTwelvePointsAndTheMessageKeepsTheDialogFont) {
    Inspect(0, [&](CConfirmDlg& dialog, HWND window) {
        const HFONT title = Windows().Find(dialog.titleText.m_hWnd)->font;
        ASSERT_NE(title, nullptr);
        // The control must use the very font object the dialog holds, not an equal one; the dialog
        // has to keep it for as long as the control draws with it.
        EXPECT_EQ(title, HFONT(dialog.titleFont));
        EXPECT_EQ(title->face, u"Arial");
        // Twelve points at 96 dots per inch are 12 * 96 / 72 = 16 pixels.
        EXPECT_EQ(title->pixelHeight, 16);
        // The same handle as the dialog's: the title's font must not have reached the message.
        EXPECT_EQ(Windows().Find(dialog.messageText.m_hWnd)->font, Windows().Find(window)->font);
        EXPECT_EQ(Windows().Find(dialog.messageText.m_hWnd)->font->face, u"宋体");
    });
}

// White text is blended over the picture, so no channel gets darker, most of a text rectangle is untouched
// picture, and the glyphs reach white.
class TextCheck {
public:
    TextCheck(cairo_surface_t* composedSurface, std::function<std::uint32_t(int, int)> pictureAt)
        : composed(composedSurface), picture(std::move(pictureAt)) {}

    // Compares the composed window with the bare picture over one rectangle and judges by counts,
    // so the check does not hang on the exact shape of the glyphs.
    void Expect(RECT rect, const char* what) const {
        SCOPED_TRACE(what);
        int untouched = 0;
        int white = 0;
        int darker = 0;
        int brightest = 0;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                const std::uint32_t shown = PixelAt(composed, x, y);
                const std::uint32_t under = picture(x, y);
                if (shown == under)
                    ++untouched;
                // Stops at the first channel that got darker, so a pixel counts once however many
                // of its channels did.
                for (int shift : {0, 8, 16})
                    if (Channel(shown, shift) < Channel(under, shift)) {
                        ++darker;
                        break;
                    }
                // The dimmest channel measures whiteness: pure yellow is bright in two channels
                // but gives 0 here.
                const int dimmest = std::min({Channel(shown, 0), Channel(shown, 8), Channel(shown, 16)});
                // Counted only where the picture beneath is fairly dark, so that a bright spot of
                // the picture cannot pass for text.
                if (dimmest >= 200 &&
                    std::max({Channel(under, 0), Channel(under, 8), Channel(under, 16)}) < 150)
                    ++white;
                brightest = std::max(brightest, dimmest);
            }
        }
        // For the title this is 100 x 30 = 3000 pixels, of which more than 1500 must be bare
        // picture; a filled text background would fail that.
        const int area = rect.Width() * rect.Height();
        EXPECT_EQ(darker, 0);
        EXPECT_GT(untouched, area / 2);
        EXPECT_GT(white, 10);
        EXPECT_GE(brightest, 240); // white, not grey
    }

private:
    // Borrowed: the caller's surface has to outlive the check.
    cairo_surface_t* composed;
    std::function<std::uint32_t(int, int)> picture;
};

TEST_F(ConfirmDlgTest, FaceIsThePictureWithWhiteTextAndTheButtonPictures) {
    // The button pictures are decoded apart from the dialog, so the comparison does not rest on
    // the dialog's own loading.
    platform::CairoSurface okStrip = skintest::DecodePngResource(175);
    platform::CairoSurface cancelStrip = skintest::DecodePngResource(176);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Inspect(mode, [&](CConfirmDlg&, HWND window) {
            platform::CairoSurface composed = Windows().Compose(window);
            skintest::SaveForViewing(composed.get(), "confirm-dialog-mode-" + std::to_string(mode));
            // Both buttons must show slice 0 of their strips, each slice being 26 rows high.
            EXPECT_EQ(skintest::ShownSlice(composed.get(), {40, 72}, okStrip.get(), 26), 0);
            EXPECT_EQ(skintest::ShownSlice(composed.get(), {140, 72}, cancelStrip.get(), 26), 0);

            const RECT title{79, 10, 179, 40};
            const RECT message{28, 34, 228, 100};
            // Ends at 40 + 74 = 114, the width of the picture and not that of the button's window.
            const RECT okPicture{40, 72, 114, 98};
            const RECT cancelPicture{140, 72, 214, 98};
            auto inside = [](const RECT& rect, int x, int y) { return rect.Contains({x, y}); };
            int differing = 0;
            // Every pixel outside the two texts and the two pictures must equal the background
            // exactly, so a single stray one fails the test.
            for (int y = 0; y < 110; ++y)
                for (int x = 0; x < 256; ++x)
                    if (!inside(title, x, y) && !inside(message, x, y) && !inside(okPicture, x, y) &&
                        !inside(cancelPicture, x, y) &&
                        PixelAt(composed.get(), x, y) != BackgroundPixel(x, y))
                        ++differing;
            // Also the parts of the button windows beyond their pictures: nothing erased, nothing drawn.
            EXPECT_EQ(differing, 0);

            const TextCheck check(composed.get(), [this](int x, int y) { return BackgroundPixel(x, y); });
            check.Expect(title, "title");
            // The message's lower rows lie under the buttons.
            check.Expect({message.left, message.top, message.right, okPicture.top}, "message");
        });
    }
}

// Glyph edges are blended with what lies beneath them. Drawing a text again without first
// restoring the picture would make its edges heavier, and the pixel comparison would show it.
TEST_F(ConfirmDlgTest, TextStaysAfterRepaint) {
    Inspect(1, [&](CConfirmDlg& dialog, HWND window) {
        platform::CairoSurface before = Windows().Compose(window);
        struct Repaint {
            const char* name;
            std::vector<HWND> windows;
        };
        // Different sets of windows are invalidated, as a text may be repainted with or without
        // the dialog behind it. The rounds run on the same window, so damage from one would carry
        // over to the next.
        const Repaint repaints[] = {
            {"dialog only", {window}},
            {"dialog and texts", {window, dialog.titleText.m_hWnd, dialog.messageText.m_hWnd}},
            {"texts only", {dialog.titleText.m_hWnd, dialog.messageText.m_hWnd}},
            {"everything",
             {window, dialog.titleText.m_hWnd, dialog.messageText.m_hWnd, dialog.okButton.m_hWnd,
              dialog.cancelButton.m_hWnd}},
        };
        for (const Repaint& repaint : repaints) {
            SCOPED_TRACE(repaint.name);
            for (HWND invalid : repaint.windows)
                InvalidateRect(invalid, nullptr, TRUE);
            // Paints at once, so the picture composed next already holds the repaint.
            Windows().UpdateNow(window);
            platform::CairoSurface after = Windows().Compose(window);
            int differing = 0;
            for (int y = 0; y < 110; ++y)
                for (int x = 0; x < 256; ++x)
                    differing += PixelAt(after.get(), x, y) != PixelAt(before.get(), x, y);
            EXPECT_EQ(differing, 0);
        }
        EXPECT_EQ(Windows().Find(dialog.titleText.m_hWnd)->font->face, u"Arial");
    });
}

// A repaint must neither raise the dialog nor move it, which takes a second window above it to
// notice.
TEST_F(ConfirmDlgTest, PaintingKeepsTheDialogsPlaceAmongWindows) {
    Inspect(0, [&](CConfirmDlg&, HWND window) {
        platform::CreateParams params;
        params.className = platform::dialogClass;
        params.style = WS_POPUP | WS_VISIBLE;
        params.rect = {0, 0, 50, 50};
        HWND above = Windows().Create(params);
        const std::vector<HWND> order = Windows().TopLevelHandles();
        // The last handle is the topmost window. Without this the comparison below could hold
        // although nothing lay above the dialog.
        ASSERT_EQ(order.back(), above);
        InvalidateRect(window, nullptr, TRUE);
        Windows().UpdateNow(window);
        EXPECT_EQ(Windows().TopLevelHandles(), order);
        EXPECT_EQ(Windows().Find(window)->rect, (RECT{512, 325, 768, 435}));
        // The test made this window itself, so it also removes it, before the dialog closes.
        Windows().Destroy(above);
    });
}

TEST_F(ConfirmDlgTest, GdiplusFailureIsReportedForEachButtonAndTheDialogStillWorks) {
    // Set before the dialog is made, so that both buttons meet the failure when they load their
    // pictures.
    platform::SetGdiplusStartupFails(true);
    CConfirmDlg dialog;
    bool opened = false;
    const INT_PTR result = Run(dialog, [&](HWND window) {
        opened = true;
        // x = 180 lies in Cancel's window, which must still be there and on top without its
        // picture.
        usertest::User().ButtonPressed(window, {180, 85}, platform::MouseButton::Left, 900000);
        usertest::User().ButtonReleased(window, {180, 85}, platform::MouseButton::Left);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(result, IDCANCEL);
    // One report for each button. The count is asserted first, as the loop would check nothing in
    // an empty list.
    ASSERT_EQ(display.messageBoxes.size(), 2u);
    for (const auto& shown : display.messageBoxes) {
        EXPECT_EQ(shown.text, u"Initialize GDI+ library failed");
        EXPECT_EQ(shown.caption, u"Error");
        EXPECT_EQ(shown.type, MB_ICONERROR);
    }
}

TEST_F(ConfirmDlgTest, CancelStripMissingLeavesOkOnTopAndTheKeyboardWorks) {
    // An empty resource stands in for the missing picture of Cancel; OK's strip is left as it is.
    platform::OverrideResource(platform::ResourceType::Png, 176, {});
    {
        CConfirmDlg dialog;
        // Inspect runs a dialog of its own; the one declared above is kept for the click below.
        Inspect(0, [&](CConfirmDlg& shown, HWND window) {
            EXPECT_EQ(Windows().Find(window)->children.back(), shown.okButton.m_hWnd);
            EXPECT_EQ(shown.cancelButton.image, nullptr);
        });
        // OK's window now covers Cancel's: a click where Cancel's picture would be is OK.
        EXPECT_EQ(
            Run(dialog,
                [](HWND window) {
                    usertest::User().ButtonPressed(window, {180, 85}, platform::MouseButton::Left, 800000);
                    usertest::User().ButtonReleased(window, {180, 85}, platform::MouseButton::Left);
                }),
            IDOK);
    }
    // Escape does not depend on which button lies on top, so cancelling still works by key.
    CConfirmDlg dialog;
    EXPECT_EQ(Run(dialog, [](HWND window) { usertest::User().KeyPressed(window, VK_ESCAPE); }), IDCANCEL);
    // The override is not tied to a dialog, so it is lifted only after the last one here has run.
    platform::RestoreResources();
}

} // namespace
