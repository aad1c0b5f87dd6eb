// The display without a screen: it keeps what the model shows so tests can read it, and lets tests play the
// user, the window manager and the web pages.
#pragma once

#include "platform/contract/display.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

class FakeBrowser final : public NativeBrowser {
public:
    // Each page event holds the control's record, as the real view's signals do, so a host may destroy its
    // window from the event.
    FakeBrowser(BrowserEvents& sink, HWND shownFor) : events(sink), control(shownFor) {}
    void Navigate(const std::u16string& url) override;
    void Reload() override { ++reloads; }
    void Place(const RECT& placed, bool shown) override {
        rect = placed;
        visible = shown;
    }
    void Focus() override {}
    void SetHostFlags(DWORD flags) override { hostFlags = flags; }
    void LeaveFullScreen() override;
    void SetAutoplay(Autoplay chosen) override { autoplay = chosen; }

    // A page (or one of its frames) asks to go to an address; true when the host cancelled it.
    bool PageNavigates(const std::u16string& url, bool mainFrame = true);
    void CompleteNavigation();
    // The page asks for full screen (as a click on a full-screen control does); true when it got it.
    bool PageRequestsFullScreen();
    // The page leaves full screen by itself (its script, or Escape).
    void PageExitsFullScreen();

    BrowserEvents& events;
    HWND control;
    std::vector<std::u16string> navigations;  // what was loaded, in order
    std::vector<Autoplay> navigationAutoplay; // the autoplay rule each of those loads went with
    Autoplay autoplay = Autoplay::EngineDefault;
    std::u16string current;
    int reloads = 0;
    DWORD hostFlags = 0;
    bool pageFullScreen = false;
    RECT rect;
    bool visible = false;
};

// One object plays all three roles, so a test reads everything the model showed in one place.
class HeadlessDisplay final : public Display, public WindowDisplay, public ShellDisplay, public WebEngine {
public:
    HeadlessDisplay();
    ~HeadlessDisplay() override;

    WindowDisplay& TopLevels() override { return *this; }
    ShellDisplay& Shell() override { return *this; }
    WebEngine& Web() override { return *this; }
    void Connect(DisplayReports* to) override { reports = to; }
    // The desktop's later answer to a grab that was Asked.
    void AnswerHotKey(UINT modifiers, UINT virtualKey, HotKeyGrab answer);

    void TopLevelCreated(HWND window) override;
    void TopLevelDestroyed(HWND window) override;
    void TopLevelChanged(HWND window) override;
    void Present(HWND window, const PresentedFrame& frame) override;
    void Activate(HWND window) override { activated.push_back(window); }
    void BeginMoveDrag(HWND window, POINT screenPoint) override { drags.push_back({window, screenPoint}); }
    void SetCursorShape(CursorShape shape) override { cursor = shape; }
    POINT CursorPosition() override { return cursorPosition; }
    RECT WorkArea() override { return workArea; }
    SIZE ScreenSize() override { return screenSize; }
    int DeviceScale() override { return deviceScale; }
    DoubleClickLimits DoubleClick() override { return doubleClick; }
    HotKeyGrab GrabHotKey(UINT modifiers, UINT virtualKey) override;
    bool UngrabHotKey(UINT modifiers, UINT virtualKey) override;
    bool AddTrayIcon(const TrayIconRecord& icon) override;
    bool TrayIconShown(HWND window, UINT id) override { return trayShown && trayIcons.count({window, id}); }
    void ShowNotice(const std::u16string& title, const std::u16string& text) override {
        notices.push_back({title, text});
    }
    bool RemoveTrayIcon(HWND window, UINT id) override;
    UINT TrackPopupMenu(HWND owner, const std::vector<MenuItemRecord>& items, POINT at) override;
    int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) override;
    std::unique_ptr<NativeBrowser> CreateBrowser(HWND control, BrowserEvents& events) override;
    void ShowToolTip(HWND tool, const std::u16string& text, POINT) override { toolTip = {tool, text}; }
    void HideToolTip() override { toolTip = {}; }
    void FetchWebData(std::function<void(std::optional<std::vector<WebDataRecord>>)> done) override;
    void RemoveWebData(const std::string& origin, bool cookies, std::function<void(bool)> done) override;

    FakeBrowser* BrowserFor(HWND control) const;

    // Answers the next dialog made from the template: once it shows, it is painted and the answer plays the
    // user inside its modal run. When none shows within the deadline, dialogMissed is told and every modal
    // run is ended, so a test fails with a message rather than hanging.
    void AnswerDialog(int templateNumber, std::function<void(HWND dialog)> answer,
                      std::chrono::milliseconds deadline = std::chrono::milliseconds(5000));
    // Forgets the answers still waiting for their dialog and returns their templates, in the order asked.
    std::vector<int> DropDialogAnswers();

    struct Drag {
        HWND window;
        POINT point;
    };
    struct ShownMessageBox {
        HWND owner;
        std::u16string text;
        std::u16string caption;
        UINT type;
    };
    struct ShownMenu {
        HWND owner;
        std::vector<MenuItemRecord> items;
        POINT at;
    };
    struct ShownToolTip {
        HWND tool = nullptr;
        std::u16string text;
    };

    RECT workArea{0, 0, 1280, 760};
    SIZE screenSize{1280, 800};
    int deviceScale = 1;
    POINT cursorPosition{};
    CursorShape cursor = CursorShape::Arrow;
    DoubleClickLimits doubleClick;                     // the player's setting, as tests set it
    std::set<std::pair<UINT, UINT>> keysHeldElsewhere; // grabs fail for these
    std::set<std::pair<UINT, UINT>> keysAnsweredLater; // grabs are Asked; the test plays the answer
    bool noSystemWideKeys = false; // every grab is OnlyInOwnWindows, as on GNOME 43 on Wayland
    bool trayShown = true;         // false: no tray shows the icons (GNOME without its tray extension)
    struct Notice {
        std::u16string title;
        std::u16string text;
    };
    std::vector<Notice> notices;
    std::set<std::pair<UINT, UINT>> grabbedKeys;
    std::map<std::pair<HWND, UINT>, TrayIconRecord> trayIcons;
    std::vector<ShownMessageBox> messageBoxes;
    std::vector<ShownMenu> menus;
    // A test chooses what the user does inside a menu; by default nothing is chosen.
    std::function<UINT(const ShownMenu&)> menuChoice;
    std::vector<HWND> activated;
    std::vector<Drag> drags;
    std::map<HWND, CairoSurface> presented;
    std::set<HWND> topLevels;
    ShownToolTip toolTip;
    // The web engine's store as a test sets it; removals take the chosen kind away.
    std::vector<WebDataRecord> webData;
    std::vector<std::pair<std::string, bool>> webDataRemovals; // the removals that worked
    // The engine fails each fetch, or each removal, while these are set; the store stays as it is.
    bool webDataFetchFails = false;
    bool webDataRemovalFails = false;
    // Given each request's answer when set, to give it now, later or never; otherwise requests answer at
    // once.
    std::function<void(std::function<void()> answer)> webDataAnswers;
    int changes = 0;
    // Told why a dialog answer failed: its dialog never showed, or went before it could be answered.
    std::function<void(const std::string& why)> dialogMissed;

private:
    struct PendingAnswer;
    void LookForDialog(HWND window);
    static int RunAnswer(void* pending);
    static int AnswerExpired(void* pending);
    std::unique_ptr<PendingAnswer> TakeAnswer(PendingAnswer* pending);
    void Missed(const std::string& why);

    DisplayReports* reports = nullptr; // connected while a platform runs; tests report through it directly
    std::deque<std::unique_ptr<PendingAnswer>> dialogAnswers;
    std::map<HWND, FakeBrowser*> browsers;
};

} // namespace platform
