#include "platform/x11/gtk_display.h"

#include "platform/window_system.h"
#include "platform/x11/hot_keys.h"
#include "platform/x11/message_box.h"
#include "platform/x11/popup_menu.h"
#include "platform/x11/screen.h"
#include "platform/x11/top_level_window.h"
#include "platform/x11/tray_icons.h"
#include "platform/x11/web_context.h"
#include "platform/x11/web_view.h"

#include <gtk/gtk.h>

#include <map>

namespace platform {

namespace {

using x11::TopLevelWindow;

class GtkDisplay final : public Display {
public:
    ~GtkDisplay() override;

    void TopLevelCreated(HWND window) override;
    void TopLevelDestroyed(HWND window) override;
    void TopLevelChanged(HWND window) override;
    void Present(HWND window, const PresentedFrame& frame) override;
    void Activate(HWND window) override;
    void BeginMoveDrag(HWND window, POINT screenPoint) override;
    void SetCursorShape(CursorShape shape) override;
    POINT CursorPosition() override { return x11::CurrentPointerPosition(); }
    RECT WorkArea() override { return x11::CurrentWorkArea(); }
    SIZE ScreenSize() override { return x11::CurrentScreenSize(); }
    bool GrabHotKey(UINT modifiers, UINT virtualKey) override { return hotKeys.Grab(modifiers, virtualKey); }
    bool UngrabHotKey(UINT modifiers, UINT virtualKey) override {
        return hotKeys.Ungrab(modifiers, virtualKey);
    }
    bool AddTrayIcon(const TrayIconRecord& icon) override { return trayIcons.Add(icon); }
    bool RemoveTrayIcon(HWND window, UINT id) override { return trayIcons.Remove(window, id); }
    UINT TrackPopupMenu(HWND owner, const std::vector<MenuItemRecord>& items, POINT at) override;
    int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) override;
    std::unique_ptr<NativeBrowser> CreateBrowser(HWND control, BrowserEvents& events) override;
    void FetchWebData(std::function<void(std::optional<std::vector<WebDataRecord>>)> done) override {
        web.Fetch(std::move(done));
    }
    void RemoveWebData(const std::string& origin, bool cookies, std::function<void(bool)> done) override {
        web.Remove(origin, cookies, std::move(done));
    }
    void ShowToolTip(HWND, const std::u16string& text, POINT screenPoint) override {
        toolTip.Show(text, screenPoint);
    }
    void HideToolTip() override { toolTip.Hide(); }

private:
    TopLevelWindow* Find(HWND window) const;
    GtkWindow* TransientParentFor(const WindowRecord& record) const;
    void Mirror(HWND window);

    std::map<HWND, std::unique_ptr<TopLevelWindow>> windows;
    // Web views may outlive the display (the model's windows go last, at exit); they ask through this.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    x11::HotKeys hotKeys;
    x11::TrayIcons trayIcons;
    x11::ToolTipWindow toolTip;
    x11::WebContext web;
    GObjectPtr<GdkCursor> cursor;
    CursorShape cursorShape = CursorShape::Arrow;
};

GtkDisplay::~GtkDisplay() = default;

TopLevelWindow* GtkDisplay::Find(HWND window) const {
    auto found = windows.find(window);
    return found == windows.end() ? nullptr : found->second.get();
}

void GtkDisplay::TopLevelCreated(HWND window) {
    auto topLevel = std::make_unique<TopLevelWindow>(window);
    if (cursor)
        topLevel->SetCursor(cursor.get());
    windows[window] = std::move(topLevel);
    Mirror(window);
}

void GtkDisplay::TopLevelDestroyed(HWND window) {
    auto node = windows.extract(window);
    // Windows kept above it are let go before it goes.
    for (auto& [handle, topLevel] : windows)
        if (node && gtk_window_get_transient_for(topLevel->Window()) == node.mapped()->Window())
            gtk_window_set_transient_for(topLevel->Window(), nullptr);
}

// An owned window stays above its owner while the owner is seen, as the system keeps it. A hidden owner must
// neither hide nor drag it, and a window with a taskbar entry of its own stands alone, so those are free.
GtkWindow* GtkDisplay::TransientParentFor(const WindowRecord& record) const {
    if (!record.owner || (record.exStyle & WS_EX_APPWINDOW))
        return nullptr;
    const WindowRecord* owner = Windows().Find(record.owner);
    TopLevelWindow* ownerWindow = Find(record.owner);
    if (!owner || !ownerWindow || !owner->Visible() || owner->minimized)
        return nullptr;
    return ownerWindow->Window();
}

void GtkDisplay::Mirror(HWND window) {
    const WindowRecord* record = Windows().Find(window);
    TopLevelWindow* topLevel = Find(window);
    if (!record || !topLevel)
        return;
    topLevel->Update(*record, TransientParentFor(*record));
}

void GtkDisplay::TopLevelChanged(HWND window) {
    Mirror(window);
    // Whether an owner is seen decides whether the windows it owns are kept above it.
    for (HWND owned : Windows().OwnedBy(window))
        Mirror(owned);
}

void GtkDisplay::Present(HWND window, const PresentedFrame& frame) {
    if (TopLevelWindow* topLevel = Find(window))
        topLevel->Present(frame);
}

void GtkDisplay::Activate(HWND window) {
    const WindowRecord* record = Windows().Find(window);
    TopLevelWindow* topLevel = Find(window);
    if (!topLevel || !record)
        return;
    topLevel->Activate(record->minimized);
    // Owned windows stay above their owner, as the login panel above the login window.
    for (HWND owned : Windows().OwnedBy(window)) {
        const WindowRecord* ownedRecord = Windows().Find(owned);
        TopLevelWindow* ownedWindow = Find(owned);
        if (ownedRecord && ownedWindow && ownedRecord->Visible() && !(ownedRecord->exStyle & WS_EX_APPWINDOW))
            if (GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(ownedWindow->Window())))
                gdk_window_raise(gdkWindow);
    }
}

void GtkDisplay::BeginMoveDrag(HWND window, POINT screenPoint) {
    if (TopLevelWindow* topLevel = Find(window))
        topLevel->BeginMoveDrag(screenPoint);
}

void GtkDisplay::SetCursorShape(CursorShape shape) {
    // Asked on every pointer move: only a change of shape reaches the windows.
    if (cursor && shape == cursorShape)
        return;
    cursorShape = shape;
    GdkDisplay* display = gdk_display_get_default();
    const bool hand = shape == CursorShape::Hand;
    cursor = AdoptGObject(gdk_cursor_new_from_name(display, hand ? "pointer" : "default"));
    // Without a cursor theme the X server's own cursor font still has both.
    if (!cursor)
        cursor = AdoptGObject(gdk_cursor_new_for_display(display, hand ? GDK_HAND2 : GDK_LEFT_PTR));
    for (auto& [handle, topLevel] : windows)
        topLevel->SetCursor(cursor.get());
}

UINT GtkDisplay::TrackPopupMenu(HWND, const std::vector<MenuItemRecord>& items, POINT at) {
    return x11::RunPopupMenu(items, at);
}

int GtkDisplay::MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
    TopLevelWindow* parent = Find(Windows().TopLevelOf(owner));
    GtkWindow* parentWindow = parent && parent->Mapped() ? parent->Window() : nullptr;
    return x11::RunMessageBox(parentWindow, text, caption, type);
}

std::unique_ptr<NativeBrowser> GtkDisplay::CreateBrowser(HWND control, BrowserEvents& events) {
    const HWND topLevel = Windows().TopLevelOf(control);
    std::weak_ptr<bool> displayAlive = alive;
    return std::make_unique<x11::WebView>(web, events, [this, topLevel, displayAlive] {
        return displayAlive.expired() ? nullptr : Find(topLevel);
    });
}

} // namespace

std::unique_ptr<Display> CreateGtkDisplay(int& argc, char** argv) {
    // Global hot keys and window placement need X11; on Wayland this runs through XWayland.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv))
        return nullptr;
    return std::make_unique<GtkDisplay>();
}

} // namespace platform
