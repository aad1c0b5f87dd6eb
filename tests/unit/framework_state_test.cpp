// What the framework and the browser hosting keep lives with the platform: a handler's device context object
// lasts as long as its message, and a new platform starts without anything the last one was given.
#include "browser/custom_control_site.h"
#include "browser/custom_occ_manager.h"
#include "browser/imp_idispatch.h"
#include "framework/gdi_objects.h"
#include "framework/message_map.h"
#include "framework/occ.h"
#include "framework/wnd.h"
#include "platform/controls/controls.h"
#include "platform/win32/win_api.h"
#include "unit/headless_desktop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window whose background handler has colour messages answered while it still draws, as a dialog's children
// ask their parent while it paints.
class ColourAsker : public CWnd {
public:
    explicit ColourAsker(int asks) : colourAsks(asks) {
        platform::CreateParams params;
        params.className = platform::dialogClass;
        params.style = WS_POPUP;
        params.rect = {0, 0, 100, 80};
        CreateWindowFor(params);
    }

    const MessageMap& GetMessageMap() const override {
        static const MessageMap map(&CWnd::GetMessageMap(), {
                                                                OnWmEraseBkgnd(&ColourAsker::OnEraseBkgnd),
                                                                OnWmCtlColor(&ColourAsker::OnCtlColor),
                                                            });
        return map;
    }

    int colourAsks;
    bool eraseContextKept = false;
    std::vector<HDC> colourContexts;

private:
    BOOL OnEraseBkgnd(CDC* dc) {
        const HDC given = dc->GetSafeHdc();
        HDC other = ::GetDC(m_hWnd);
        for (int ask = 0; ask < colourAsks; ++ask)
            SendMessage(WM_CTLCOLORSTATIC, WPARAM(other), LPARAM(m_hWnd));
        ::ReleaseDC(m_hWnd, other);
        eraseContextKept = dc->GetSafeHdc() == given;
        return TRUE;
    }
    HBRUSH OnCtlColor(CDC* dc, CWnd*, UINT) {
        colourContexts.push_back(dc->GetSafeHdc());
        return nullptr;
    }
};

TEST(FrameworkStateTest, AHandlersDeviceContextObjectLastsAsLongAsItsMessageWhateverRunsInside) {
    for (int asks : {0, 1, 15, 16, 40}) {
        headlesstest::HeadlessDesktop desktop;
        ColourAsker window(asks);
        ASSERT_NE(window.m_hWnd, nullptr);
        HDC dc = ::GetDC(window.m_hWnd);
        EXPECT_EQ(window.SendMessage(WM_ERASEBKGND, WPARAM(dc), 0), TRUE) << asks;
        ::ReleaseDC(window.m_hWnd, dc);
        EXPECT_TRUE(window.eraseContextKept) << asks << " colour messages inside";
        EXPECT_EQ(window.colourContexts.size(), std::size_t(asks));
        for (HDC asked : window.colourContexts)
            EXPECT_NE(asked, nullptr);
    }
}

CImpIDispatch* givenExternal = nullptr;

IDispatch* GivenExternal() {
    return givenExternal;
}

// The external object a page would get from a custom site now; null when it gets none.
IDispatch* ExternalNow(CCustomControlSite& site) {
    IDispatch* found = nullptr;
    site.m_xDocHostUIHandler.GetExternal(&found);
    if (found)
        found->Release();
    return found;
}

TEST(FrameworkStateTest, ANewPlatformHasNothingTheProgramGaveTheLastOne) {
    CCustomOccManager manager;
    CImpIDispatch external;
    givenExternal = &external;
    COleControlContainer container(nullptr);
    CCustomControlSite site(&container);
    {
        headlesstest::HeadlessDesktop first;
        EXPECT_EQ(AfxGetOccManager(), nullptr);
        AfxEnableControlContainer(&manager);
        SetExternalSource(&GivenExternal);
        EXPECT_EQ(AfxGetOccManager(), &manager);
        EXPECT_EQ(ExternalNow(site), &external);
    }
    headlesstest::HeadlessDesktop next;
    EXPECT_EQ(AfxGetOccManager(), nullptr);
    EXPECT_EQ(ExternalNow(site), nullptr);
    AfxEnableControlContainer();
    EXPECT_NE(AfxGetOccManager(), nullptr) << "the framework's own manager, made for this platform";
    EXPECT_NE(AfxGetOccManager(), &manager);
}

} // namespace
