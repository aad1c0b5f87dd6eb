#include "platform/gtk/windows/gtk_windows.h"

#include "platform/gtk/windows/placing_window_manager.h"
#include "platform/gtk/windows/screen.h"
#include "platform/model/window_system.h"

#include <gtk/gtk.h>

namespace platform::x11 {

TopLevelWindow* GtkWindows::Find(HWND window) const {
    auto found = windows.find(window);
    return found == windows.end() ? nullptr : found->second.get();
}

void GtkWindows::TopLevelCreated(HWND window) {
    // Windows are made only while a platform runs, and so while the display reports to it.
    placingWindowManager = WindowManagerPlacesWindows(gdk_display_get_default());
    const WindowRecord* record = Windows().Find(window);
    auto topLevel = std::make_unique<TopLevelWindow>(window, *reports, record && Attached(*record),
                                                     !placingWindowManager);
    if (cursor)
        topLevel->SetCursor(cursor);
    if (placingWindowManager) {
        if (!frameMoves)
            frameMoves = std::make_unique<FrameMoves>([this] { OwnersMoved(); });
        g_signal_connect(topLevel->Window(), "map-event", G_CALLBACK(&GtkWindows::OnMapped), this);
    }
    windows[window] = std::move(topLevel);
    Mirror(window);
}

void GtkWindows::TopLevelDestroyed(HWND window) {
    auto node = windows.extract(window);
    if (!node)
        return;
    // Windows kept above it are let go before it goes.
    for (auto& [handle, topLevel] : windows)
        if (gtk_window_get_transient_for(topLevel->Window()) == node.mapped()->Window())
            gtk_window_set_transient_for(topLevel->Window(), nullptr);
    node.mapped()->Retire();
    retired.push_back(std::move(node.mapped()));
    retiredSource.StartMilliseconds(0, &GtkWindows::FreeRetired, this);
}

gboolean GtkWindows::FreeRetired(gpointer data) {
    auto* self = static_cast<GtkWindows*>(data);
    self->retiredSource.Fired();
    self->retired.clear();
    return G_SOURCE_REMOVE;
}

// An owned window stays above its owner while the owner is seen, as the system keeps it. A hidden owner must
// neither hide nor drag it, and a window with a taskbar entry of its own stands alone, so those are free.
GtkWindow* GtkWindows::TransientParentFor(const WindowRecord& record) const {
    if (!record.owner || (record.exStyle & WS_EX_APPWINDOW))
        return nullptr;
    const WindowRecord* owner = Windows().Find(record.owner);
    TopLevelWindow* ownerWindow = Find(record.owner);
    if (!owner || !ownerWindow || !owner->Visible() || owner->minimized)
        return nullptr;
    return ownerWindow->Window();
}

// Under a window manager that places windows itself, an owned window goes where the window manager put its
// owner, by the launcher's own hand.
bool GtkWindows::Attached(const WindowRecord& record) const {
    return placingWindowManager && record.owner && !(record.exStyle & WS_EX_APPWINDOW);
}

POINT GtkWindows::OwnerOffBy(const WindowRecord& record) const {
    TopLevelWindow* owner = record.owner ? Find(record.owner) : nullptr;
    return owner ? owner->PlacedOffBy().value_or(POINT{}) : POINT{};
}

void GtkWindows::Mirror(HWND window) {
    const WindowRecord* record = Windows().Find(window);
    TopLevelWindow* topLevel = Find(window);
    if (!record || !topLevel)
        return;
    topLevel->Update(*record, TransientParentFor(*record), OwnerOffBy(*record));
}

void GtkWindows::OwnersMoved() {
    for (const auto& [handle, topLevel] : windows)
        if (const WindowRecord* record = Windows().Find(handle); record && record->owner) {
            Mirror(handle);
            topLevel->RaiseAttached();
        }
}

gboolean GtkWindows::OnMapped(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkWindows*>(data);
    self->frameMoves->Watch(gtk_widget_get_window(widget));
    self->OwnersMoved();
    return FALSE;
}

void GtkWindows::TopLevelChanged(HWND window) {
    Mirror(window);
    // Whether an owner is seen decides whether the windows it owns are kept above it.
    for (HWND owned : Windows().OwnedBy(window))
        Mirror(owned);
}

void GtkWindows::Present(HWND window, const PresentedFrame& frame) {
    if (TopLevelWindow* topLevel = Find(window))
        topLevel->Present(frame);
}

void GtkWindows::Activate(HWND window) {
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

void GtkWindows::BeginMoveDrag(HWND window, POINT screenPoint) {
    if (TopLevelWindow* topLevel = Find(window))
        topLevel->BeginMoveDrag(screenPoint);
}

RECT GtkWindows::WorkArea() {
    return ModelWorkArea(CurrentScreenFrame());
}

SIZE GtkWindows::ScreenSize() {
    return ModelScreenSize(CurrentScreenFrame());
}

int GtkWindows::DeviceScale() {
    return CurrentScreenFrame().scale;
}

void GtkWindows::SetCursor(GdkCursor* shown) {
    cursor = shown;
    for (auto& [handle, topLevel] : windows)
        topLevel->SetCursor(cursor);
}

} // namespace platform::x11
