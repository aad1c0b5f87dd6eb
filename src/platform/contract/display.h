// The screen the window model mirrors itself on. The model is the one source of truth; a display shows it and
// reports back, through DisplayReports, what the user, the window manager and the desktop did.
#pragma once

#include "platform/contract/win_types.h"
#include "platform/support/cairo_handles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What the display shows for one top-level window after a paint pass.
struct PresentedFrame {
    cairo_surface_t* surface = nullptr; // ARGB32, premultiplied, the window's size in logical pixels at the
                                        // display's device scale; never drawn into again, so the display
                                        // may keep a reference instead of a copy
    bool perPixelAlpha = false;         // transparent pixels let the mouse through
};

enum class CursorShape { Arrow, Hand };

struct TrayIconRecord {
    HWND window = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    std::u16string tip;
    std::vector<std::uint8_t> iconPng; // the icon's image as PNG bytes
};

struct MenuItemRecord {
    UINT command = 0;
    std::u16string text;
};

// The events a web-browser control raises towards the window that hosts it.
class BrowserEvents {
public:
    virtual ~BrowserEvents() = default;
    // A navigation of the page or of any of its frames; returns true when it must be cancelled.
    virtual bool BeforeNavigate(const std::u16string& url) = 0;
    virtual void NavigateComplete(const std::u16string& url) = 0;
    virtual void DocumentComplete(const std::u16string& url) = 0;
    // A page read window.external: the host hands out its external object once more.
    virtual void ExternalRequested() = 0;
    // The user asked for a context menu; true when the host claims it (then the view shows none).
    virtual bool ContextMenuRequested() = 0;
    // How the host wants the view dressed: DOCHOSTUIFLAG_* bits (0x4 no border, 0x8 no scroll bars). Asked
    // when the host's site is attached; the answer reaches the view through NativeBrowser::SetHostFlags.
    virtual DWORD HostFlags() = 0;
    // The page entered or left full screen. Entering is refused unless the host takes it (returns true).
    virtual bool FullScreenChanged(bool fullScreen) = 0;
};

// One origin's data in the web engine's store: the URL cache of this desktop.
struct WebDataRecord {
    std::string origin;   // e.g. "localhost"
    bool cookies = false; // the record holds cookies
    bool caches = false;  // the record holds cached files (what pages save is no cache)
};

// Whether pages may start sound before the user has touched them.
enum class Autoplay {
    EngineDefault, // the engine's rule for strangers' pages: sound waits for a click or key
    WithSound,     // media and audio contexts play as soon as the page asks
};

// A real web view hosted as a native child at a control's rectangle.
class NativeBrowser {
public:
    virtual ~NativeBrowser() = default;
    virtual void Navigate(const std::u16string& url) = 0;
    virtual void Reload() = 0;
    // Rectangle in the top-level window's client coordinates, and whether it is seen.
    virtual void Place(const RECT& rect, bool visible) = 0;
    virtual void Focus() = 0;
    // DOCHOSTUIFLAG_* bits from the host (see BrowserEvents::HostFlags).
    virtual void SetHostFlags(DWORD flags) = 0;
    // Takes the page out of its full screen, if it is in it; the page then reports leaving it.
    virtual void LeaveFullScreen() = 0;
    // Applies from the next navigation on.
    virtual void SetAutoplay(Autoplay autoplay) = 0;
};

class DisplayReports;

// The windows role: top-level windows as the model has them, and the screen's geometry.
class WindowDisplay {
public:
    virtual ~WindowDisplay() = default;

    virtual void TopLevelCreated(HWND window) = 0;
    virtual void TopLevelDestroyed(HWND window) = 0;
    // Geometry, visibility, minimised state, text, icon, styles or owner of a top-level window changed.
    virtual void TopLevelChanged(HWND window) = 0;
    virtual void Present(HWND window, const PresentedFrame& frame) = 0;
    virtual void Activate(HWND window) = 0;
    virtual void BeginMoveDrag(HWND window, POINT screenPoint) = 0;

    virtual RECT WorkArea() = 0;
    virtual SIZE ScreenSize() = 0;
    // Device pixels to a logical pixel: the model draws its windows at this resolution.
    virtual int DeviceScale() = 0;
};

// OnlyInOwnWindows: the desktop offers no way to bind a system-wide key (GNOME before 48 on Wayland); the
// key then works while one of the program's windows has the keyboard.
enum class HotKeyGrab { Held, Asked, Refused, OnlyInOwnWindows };

// How close in time and place a press must follow the one before to make a double-click: the player's
// setting.
struct DoubleClickLimits {
    std::uint32_t milliseconds = 500;
    int distance = 4;
};

// The shell role: what the desktop lends the program besides its windows.
class ShellDisplay {
public:
    virtual ~ShellDisplay() = default;

    virtual void SetCursorShape(CursorShape shape) = 0;
    virtual POINT CursorPosition() = 0;
    // Read on every press, so a change of the setting counts at once, for windows and tray icons alike.
    virtual DoubleClickLimits DoubleClick() = 0;

    // System-wide hot keys. A desktop that asks someone (a portal, the player) answers Asked at once and its
    // answer later, as DisplayReports::HotKeyAnswered; Refused when the key cannot be had (another client
    // holds it, no way to bind keys).
    virtual HotKeyGrab GrabHotKey(UINT modifiers, UINT virtualKey) = 0;
    virtual bool UngrabHotKey(UINT modifiers, UINT virtualKey) = 0;

    virtual bool AddTrayIcon(const TrayIconRecord& icon) = 0;
    // Whether the player can see the icon: a tray shows it now.
    virtual bool TrayIconShown(HWND window, UINT id) = 0;
    // A notice that does not wait for the player: the desktop's notifications.
    virtual void ShowNotice(const std::u16string& title, const std::u16string& text) = 0;
    virtual bool RemoveTrayIcon(HWND window, UINT id) = 0;

    // Shows a pop-up menu at a screen point and waits in a nested loop; returns the chosen command or 0.
    virtual UINT TrackPopupMenu(HWND owner, const std::vector<MenuItemRecord>& items, POINT at) = 0;
    // Shows a message box in a nested loop and returns the button pressed (IDOK).
    virtual int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                           UINT type) = 0;

    // Tool tips: a tip text shown near the pointer, or none.
    virtual void ShowToolTip(HWND tool, const std::u16string& text, POINT screenPoint) = 0;
    virtual void HideToolTip() = 0;
};

// The web engine role: views for browser controls, and the engine's stored data.
class WebEngine {
public:
    virtual ~WebEngine() = default;

    virtual std::unique_ptr<NativeBrowser> CreateBrowser(HWND control, BrowserEvents& events) = 0;

    // Both answer later, on the user-interface thread, through `done`.
    // The records, or nothing when the engine could not list them.
    virtual void FetchWebData(std::function<void(std::optional<std::vector<WebDataRecord>>)> done) = 0;
    // Removes the record's cookies (cookies true) or its caches (cookies false); false when the
    // engine failed to.
    virtual void RemoveWebData(const std::string& origin, bool cookies,
                               std::function<void(bool removed)> done) = 0;
};

// A screen: its three roles, and the one entry it reports to (DisplayReports), connected while a platform
// runs on it.
class Display {
public:
    virtual ~Display() = default;
    virtual WindowDisplay& TopLevels() = 0;
    virtual ShellDisplay& Shell() = 0;
    virtual WebEngine& Web() = 0;
    // Everything the user, the window manager and the desktop do goes to `reports`; null disconnects.
    virtual void Connect(DisplayReports* reports) = 0;
};

} // namespace platform
