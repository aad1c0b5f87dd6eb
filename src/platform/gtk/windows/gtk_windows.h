// The windows role of the X11 display: one TopLevelWindow per model top-level window, kept above its owner as
// the system keeps owned windows.
#pragma once

#include "platform/contract/display.h"
#include "platform/gtk/windows/frame_moves.h"
#include "platform/gtk/windows/top_level_window.h"
#include "platform/support/timeout_source.h"

#include <map>
#include <memory>
#include <vector>

namespace platform::x11 {

class GtkWindows final : public WindowDisplay {
public:
    void TopLevelCreated(HWND window) override;
    void TopLevelDestroyed(HWND window) override;
    void TopLevelChanged(HWND window) override;
    void Present(HWND window, const PresentedFrame& frame) override;
    void Activate(HWND window) override;
    void BeginMoveDrag(HWND window, POINT screenPoint) override;
    RECT WorkArea() override;
    SIZE ScreenSize() override;
    int DeviceScale() override;

    void Connect(DisplayReports* to) { reports = to; }
    TopLevelWindow* Find(HWND window) const;
    // The pointer's look over every window, those made later included.
    void SetCursor(GdkCursor* shown);

private:
    GtkWindow* TransientParentFor(const WindowRecord& record) const;
    bool Attached(const WindowRecord& record) const;
    POINT OwnerOffBy(const WindowRecord& record) const;
    void Mirror(HWND window);
    // The window manager moved windows without the launcher asking: owned windows follow their owners.
    void OwnersMoved();
    static gboolean OnMapped(GtkWidget* widget, GdkEvent*, gpointer self);
    static gboolean FreeRetired(gpointer self);

    std::map<HWND, std::unique_ptr<TopLevelWindow>> windows;
    DisplayReports* reports = nullptr;
    GdkCursor* cursor = nullptr; // held by the shell
    bool placingWindowManager = false;
    std::unique_ptr<FrameMoves> frameMoves; // only under a window manager that places windows itself
    // Windows the model destroyed, hidden and silent, freed once the main loop is back: a window may be
    // destroyed from inside one of its own handlers (the return to login closes the game from its button).
    std::vector<std::unique_ptr<TopLevelWindow>> retired;
    TimeoutSource retiredSource;
};

} // namespace platform::x11
