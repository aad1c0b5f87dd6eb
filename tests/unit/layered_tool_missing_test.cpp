/*
 * Checks what the shared tool for layered windows does when its system library cannot be loaded at
 * the moment the tool is created. The library is made unavailable first, the tool is then created
 * through its instance call, and the library is brought back to show that the empty tool stays as
 * it is. A skin on a real popup window then has to cope with the missing functions.
 */
#include "headless_fixture.h"

#include "platform/win32/win_api.h"
#include "skin/layered_window_skin.h"
#include "skin/update_layered_tool.h"

namespace {

class LayeredToolWithoutLibraryTest : public HeadlessTest {};

// Runs in a program of its own: the tool is made once per process, at its first use.
TEST_F(LayeredToolWithoutLibraryTest, WithoutTheLibraryTheToolExistsEmptyAndNeverTriesAgain) {
    // This has to come before the first Instance() call, because the library lookup happens when
    // the tool is made.
    platform::SetLibraryAvailable(u"USER32.dll", false);
    UpdateLayeredTool* tool = UpdateLayeredTool::Instance();
    EXPECT_EQ(tool->user32, nullptr);
    EXPECT_EQ(tool->updateLayeredWindow, nullptr);
    EXPECT_EQ(tool->setLayeredWindowAttributes, nullptr);
    platform::SetLibraryAvailable(u"User32.DLL", true);
    EXPECT_EQ(UpdateLayeredTool::Instance(), tool);
    EXPECT_EQ(tool->user32, nullptr) << "there is no second attempt";

    platform::CreateParams params;
    params.style = WS_POPUP;
    params.rect = {0, 0, 10, 10};
    LayeredWindowSkin skin;
    skin.window = platform::Windows().Create(params);
    skin.SetLayeredAttributes(RGB(255, 0, 0), 150, LWA_COLORKEY | LWA_ALPHA);
    // The popup was created with no extended style, so an exact comparison shows that the layered
    // bit is the one bit added.
    EXPECT_EQ(DWORD(GetWindowLongW(skin.window, GWL_EXSTYLE)), WS_EX_LAYERED)
        << "the style bit is still added";
    EXPECT_FALSE(platform::Windows().Find(skin.window)->layered.attributesSet);
}

} // namespace
