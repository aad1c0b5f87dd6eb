// Browser hosting on the headless display: the wrapper's two calls, the custom site's document handler, and
// the events that reach a dialog's sink map.
#include "headless_fixture.h"

#include "browser/custom_control_site.h"
#include "browser/custom_occ_manager.h"
#include "browser/imp_idispatch.h"
#include "browser/web_browser2.h"
#include "framework/dialog.h"
#include "framework/event_sink.h"
#include "platform/win32/win_api.h"

#include <string>
#include <vector>

namespace {

constexpr int browserId = 1000;

// The source function given to SetExternalSource captures nothing, so it finds the current
// fixture's object through this pointer, which SetUp sets.
CImpIDispatch* testExternal = nullptr;

// A dialog holding a browser, as the login panel and the game window do, recording what its sink map hears.
class BrowserDialog : public CDialogEx {
public:
    BrowserDialog() : CDialogEx(0, nullptr) {}
    // This exchange ties the wrapper to the control with the shared id. Until it has run, browser
    // has no window handle and Page() has nothing to look up.
    void DoDataExchange(CDataExchange* exchange) override { DDX_Control(exchange, browserId, browser); }
    // One static map serves all dialogs of this class, since its entries hold member function
    // pointers and no particular dialog.
    const EventSinkMap* GetEventSinkMap() const override {
        static const EventSinkMap map({
            OnBrowserEvent(browserId, DISPID_NAVIGATECOMPLETE2, &BrowserDialog::NavigateComplete2),
            OnBrowserEvent(browserId, DISPID_BEFORENAVIGATE2, &BrowserDialog::BeforeNavigate2),
        });
        return &map;
    }
    void NavigateComplete2(IDispatch*, VARIANT* url) { completed.emplace_back(url->bstrVal); }
    // The address is recorded before the decision, so asked also holds refused ones. An address
    // containing "blocked" sets cancel; for others the flag is left as the caller passed it.
    void BeforeNavigate2(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*, BOOL* cancel) {
        const std::u16string address(url->bstrVal);
        asked.push_back(address);
        if (address.find(u"blocked") != std::u16string::npos)
            *cancel = TRUE;
    }

    CWebBrowser2 browser;
    std::vector<std::u16string> completed;
    std::vector<std::u16string> asked;
};

// Installs the custom control manager and the external object's source before a test opens its
// dialog, then gives tests the dialog, the fake browser behind it and the external object's
// reference count.
class BrowserHostingTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        AfxEnableControlContainer(&manager);
        testExternal = &external;
        SetExternalSource([]() -> IDispatch* { return testExternal; });
    }
    void TearDown() override {
        // Without this the dialog, being a member, would outlive the base class's TearDown and go
        // only with the fixture.
        dialog.reset();
        HeadlessTest::TearDown();
    }

    // A second call destroys the earlier dialog, so references to it must not be kept. The check
    // is an EXPECT because gtest's ASSERT macros need a function returning void.
    BrowserDialog& Open(UINT templateNumber = 131) {
        dialog = std::make_unique<BrowserDialog>();
        EXPECT_TRUE(dialog->Create(templateNumber, nullptr));
        return *dialog;
    }
    platform::FakeBrowser& Page() { return *display.BrowserFor(dialog->browser.m_hWnd); }
    // Release returns the count that remains, so the pair reads the current number of references
    // and leaves it unchanged.
    ULONG ExternalReferences() {
        external.AddRef();
        return external.Release();
    }

    CCustomOccManager manager;
    CImpIDispatch external;
    std::unique_ptr<BrowserDialog> dialog;
};

TEST_F(BrowserHostingTest, TheControlStartsHiddenWithoutBorderOrScrollBarsAndNavigatesPlainly) {
    for (UINT templateNumber : {131u, 132u}) {
        BrowserDialog& window = Open(templateNumber);
        ASSERT_NE(window.browser.m_hWnd, nullptr) << templateNumber;
        EXPECT_FALSE(IsWindowVisible(window.browser.m_hWnd));
        // 0x4 drops the 3D border and 0x8 the scroll bars; together they are the 0xC that the
        // handler test below expects from GetHostInfo.
        EXPECT_EQ(Page().hostFlags, DWORD(0x4 | 0x8));

        // Empty variants stand for omitted optional arguments, which makes this a plain
        // navigation.
        VARIANT empty;
        VariantInit(&empty);
        window.browser.Navigate(u"https://localhost:8443/game/?client=1", &empty, &empty, &empty, &empty);
        EXPECT_EQ(Page().navigations,
                  (std::vector<std::u16string>{u"https://localhost:8443/game/?client=1"}));
        EXPECT_EQ(window.asked.size(), 1u) << "the browser asks its host before it goes";
        window.browser.Refresh();
        EXPECT_EQ(Page().reloads, 1);
    }
}

TEST_F(BrowserHostingTest, NavigateWithPostDataOrHeadersIsRefusedRatherThanSentAsAPlainGet) {
    BrowserDialog& window = Open();
    VARIANT empty;
    VariantInit(&empty);
    VARIANT headers;
    VariantInit(&headers);
    // The type tag has to be set along with the string: it marks the argument as present, and
    // VariantClear relies on it to free the string.
    headers.vt = VT_BSTR;
    headers.bstrVal = SysAllocString(u"X-Extra: 1");
    window.browser.Navigate(u"https://localhost:8443/", &empty, &empty, &empty, &headers);
    EXPECT_TRUE(Page().navigations.empty());
    VariantClear(&headers);
}

TEST_F(BrowserHostingTest, AnUnboundWrapperDoesNothing) {
    // No dialog exchange has bound this wrapper, so both calls must return without a window to act
    // on.
    CWebBrowser2 unbound;
    VARIANT empty;
    VariantInit(&empty);
    unbound.Navigate(u"https://localhost:8443/", &empty, &empty, &empty, &empty);
    unbound.Refresh();
    EXPECT_EQ(unbound.m_hWnd, nullptr);
}

TEST_F(BrowserHostingTest, TheFirstCompletedNavigationReachesTheSinkAndACancelStopsFrameNavigations) {
    BrowserDialog& window = Open();
    Page().Navigate(u"https://localhost:8443/test/frame-nav.html");
    Page().CompleteNavigation();
    EXPECT_EQ(window.completed, (std::vector<std::u16string>{u"https://localhost:8443/test/frame-nav.html"}));
    // True means the navigation was cancelled. This address contains "blocked", so BeforeNavigate2
    // sets the flag; static.html does not, and goes ahead.
    EXPECT_TRUE(Page().PageNavigates(u"https://localhost:8443/test/blocked", false));
    EXPECT_FALSE(Page().PageNavigates(u"https://localhost:8443/test/static.html", false));
}

TEST_F(BrowserHostingTest, EveryRequestForTheExternalObjectGetsTheSameObjectWithOneMoreReference) {
    Open();
    // Read after Open, so references taken while hosting began are not counted. Each request then
    // hands out one that nobody here gives back, hence two more.
    const ULONG before = ExternalReferences();
    Page().events.ExternalRequested();
    Page().events.ExternalRequested();
    EXPECT_EQ(ExternalReferences(), before + 2);
}

TEST_F(BrowserHostingTest, TheHostClaimsTheContextMenu) {
    Open();
    EXPECT_TRUE(Page().events.ContextMenuRequested());
}

TEST_F(BrowserHostingTest, WithTheFrameworkSiteAloneThePageKeepsItsFurnitureAndHasNoExternalObject) {
    COccManager plain;
    // Has to come before Open: it replaces the manager from SetUp, and the dialog's control is
    // then hosted without the custom site.
    AfxEnableControlContainer(&plain);
    Open();
    const ULONG before = ExternalReferences();
    EXPECT_EQ(Page().hostFlags, 0u);
    EXPECT_FALSE(Page().events.ContextMenuRequested());
    Page().events.ExternalRequested();
    EXPECT_EQ(ExternalReferences(), before);
}

TEST(DocHostUIHandler, AnswersEverySlotAsTheHostDecides) {
    COleControlContainer container(nullptr);
    CCustomControlSite site(&container);
    void* found = nullptr;
    ASSERT_EQ(site.ExternalQueryInterface(IID_IDocHostUIHandler, &found), S_OK);
    auto* handler = static_cast<IDocHostUIHandler*>(found);
    // The handler is a member embedded in the site, not an object of its own, so the reference
    // just taken is counted on the site.
    EXPECT_EQ(handler, &site.m_xDocHostUIHandler);

    DOCHOSTUIINFO info;
    // 1234 and 7 are marks that show which fields get written: the 7 must become 0 and the 1234
    // must remain.
    info.cbSize = 1234;
    info.dwDoubleClick = 7;
    EXPECT_EQ(handler->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags, 0xCu);
    EXPECT_EQ(info.dwDoubleClick, 0u);
    EXPECT_EQ(info.cbSize, 1234u) << "the caller's size stays";

    // A marker that is never dereferenced. Starting from null would not reveal a handler that
    // writes null.
    OLECHAR* key = reinterpret_cast<OLECHAR*>(0x1);
    OLECHAR* translated = nullptr;
    IDataObject* filtered = nullptr;
    IDropTarget* target = nullptr;
    struct Slot {
        const char* name;
        HRESULT result;
        HRESULT expected;
    };
    // The calls run here, in order, while the array is being filled; the loop afterwards just
    // compares results. S_FALSE from TranslateAccelerator leaves the key to the browser.
    const Slot slots[] = {
        {"ShowContextMenu", handler->ShowContextMenu(0, nullptr, nullptr, nullptr), S_OK},
        {"ShowUI", handler->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_OK},
        {"HideUI", handler->HideUI(), S_OK},
        {"UpdateUI", handler->UpdateUI(), S_OK},
        {"EnableModeless", handler->EnableModeless(TRUE), E_NOTIMPL},
        {"OnDocWindowActivate", handler->OnDocWindowActivate(TRUE), E_NOTIMPL},
        {"OnFrameWindowActivate", handler->OnFrameWindowActivate(TRUE), E_NOTIMPL},
        {"ResizeBorder", handler->ResizeBorder(nullptr, nullptr, TRUE), E_NOTIMPL},
        {"TranslateAccelerator", handler->TranslateAccelerator(nullptr, nullptr, 0), S_FALSE},
        {"GetOptionKeyPath", handler->GetOptionKeyPath(&key, 0), E_NOTIMPL},
        {"GetDropTarget", handler->GetDropTarget(nullptr, &target), E_NOTIMPL},
        {"TranslateUrl", handler->TranslateUrl(0, nullptr, &translated), E_NOTIMPL},
        {"FilterDataObject", handler->FilterDataObject(nullptr, &filtered), E_NOTIMPL},
    };
    for (const Slot& slot : slots)
        EXPECT_EQ(slot.result, slot.expected) << slot.name;
    EXPECT_EQ(key, reinterpret_cast<OLECHAR*>(0x1)) << "the option key is not written";

    // The handler's IUnknown is the site's: the same count, the same interfaces.
    const ULONG count = handler->AddRef();
    EXPECT_EQ(site.ExternalAddRef(), count + 1);
    site.ExternalRelease();
    handler->Release();
    void* again = nullptr;
    EXPECT_EQ(handler->QueryInterface(IID_IDocHostUIHandler, &again), S_OK);
    EXPECT_EQ(again, found);
    // The AddRef calls were already undone above, so these two releases pair with the two
    // successful interface queries and bring the site's count back to where it began.
    handler->Release();
    handler->Release();
}

} // namespace
