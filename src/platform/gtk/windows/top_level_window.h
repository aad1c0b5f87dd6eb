// One model top-level window on the screen: an undecorated GtkWindow that shows the last presented picture,
// holds native children (web views) in a GtkFixed, and reports what the user and the window manager did.
#pragma once

#include "platform/contract/display.h"
#include "platform/contract/display_reports.h"
#include "platform/gtk/windows/window_manager_mode.h"
#include "platform/gtk/windows/window_manager_state.h"
#include "platform/model/window_system.h"
#include "platform/support/cairo_handles.h"
#include "platform/support/glib_handles.h"
#include "platform/support/timeout_source.h"

#include <deque>
#include <map>
#include <optional>
#include <string>

namespace platform::x11 {

class TopLevelWindow {
public:
    // An attached window is kept over its owner by the launcher rather than by the window manager: it is
    // override-redirect from the start (the window manager reads that only when the X window is made).
    // weston's window manager, which places windows itself, is left its own full screen and maximised.
    TopLevelWindow(HWND handle, DisplayReports& reports, bool attached = false, bool askStates = true);
    ~TopLevelWindow();
    // Its model window is gone: hidden at once, it reports nothing more until it is freed.
    void Retire();
    TopLevelWindow(const TopLevelWindow&) = delete;
    TopLevelWindow& operator=(const TopLevelWindow&) = delete;

    // Mirrors the model's record: geometry, visibility, minimised state, text, icon, taskbar entry, and the
    // window it stays above (null for none). An attached window goes off the model's place by as much as
    // the window manager put its owner (ownerOffBy).
    void Update(const WindowRecord& record, GtkWindow* transientParent, POINT ownerOffBy = {});
    void Present(const PresentedFrame& frame);
    void Activate(bool minimized);
    void BeginMoveDrag(POINT screenPoint);
    void SetCursor(GdkCursor* cursor);

    GtkWindow* Window() const { return GTK_WINDOW(window.get()); }
    GtkFixed* Children() const { return GTK_FIXED(fixed); }
    bool Mapped() const { return gtk_widget_get_mapped(window.get()); }
    // How far from the model's place the window manager has put the mapped window; nothing while unmapped.
    std::optional<POINT> PlacedOffBy() const;
    // The X server gives a click to the topmost X window under it, and the window manager raises an
    // owner's frame over an attached window when it activates the owner: this puts it back on top.
    void RaiseAttached();
    // weston keeps the keyboard on the managed window it activated and takes it back from any other window
    // a client focuses, so an owner passes its keys on to the attached window the player clicked into (null
    // to keep them).
    void LendKeyboard(GtkWindow* borrower);

    // Native children stay solid for the mouse wherever the picture is transparent.
    void NativeChildPlaced(const void* child, const GdkRectangle& rect, bool visible);
    void NativeChildGone(const void* child);

private:
    static gboolean OnDraw(GtkWidget*, cairo_t* context, gpointer self);
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean OnMap(GtkWidget*, GdkEvent* event, gpointer self);
    static gboolean OnUnmap(GtkWidget*, GdkEvent* event, gpointer self);
    static gboolean OnProperty(GtkWidget*, GdkEventProperty* event, gpointer self);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self);
    static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
    static void OnRealize(GtkWidget*, gpointer self);
    static void OnAttachedPressed(GtkGestureMultiPress*, gint, gdouble, gdouble, gpointer self);
    static void OnScaleChanged(GtkWidget*, GParamSpec*, gpointer self);

    bool OwnEvent(GdkWindow* eventWindow) const;
    void ApplyGeometry(const RECT& rect);
    // Asks the window manager for the state of the model's place; nothing when it holds it already.
    void ApplyMode(WindowManagerMode mode);
    // Full screen or maximised, as the toolkit last heard from the window manager or asked it while hidden.
    bool InWindowManagerState() const;
    // In a state of its own the window manager chose the place: the model is told where that is.
    void FollowWindowManager(const RECT& rect, const ScreenFrame& frame);
    static gboolean OnFollowWindowManager(gpointer self);
    static gboolean OnModeRequest(gpointer self);
    // Moves and sizes the window where the model has it, whatever the window manager did meanwhile.
    void PlaceAsTheModelHasIt();
    void ApplyVisibility(bool visible, bool minimized);
    // Reports a minimise or restore the window manager made without our asking to the model; the window may
    // be gone afterwards.
    void WindowManagerActed(WindowManagerEvent event);
    void ApplyIcon(HICON big, HICON small);
    void ApplyShape();
    // Only layered windows blend with what is below: an opaque window keeps the screen's own visual, which
    // the compositor copies instead of blending, with smaller buffers.
    void ApplyTranslucency(bool layered);
    // The borrower's keys come from its owner, and so does its focus.
    bool PassKey(GdkEventKey* event);

    HWND handle;
    DisplayReports& reports;
    WidgetPtr window;
    GtkWidget* fixed = nullptr; // owned by the window
    bool composited = false;
    bool translucent = false; // has the 32-bit visual

    CairoSurface picture; // none while hidden
    bool perPixelAlpha = false;
    CairoRegion solid; // pixels that are not fully transparent
    std::map<const void*, GdkRectangle> nativeChildren;

    // Only a window of its own (no owner, no tool window) is full screen or maximised by the window manager.
    bool modesOfItsOwn = false;
    const bool askStates;
    std::optional<WindowManagerMode> appliedMode; // none: not asked since it was last shown
    TimeoutSource followWindowManager;
    WindowManagerMode wantedMode = WindowManagerMode::Normal;
    TimeoutSource modeRequest; // asks for wantedMode once the model's change is done
    std::optional<RECT> appliedRect;
    POINT appliedAt; // where appliedRect's corner is on the X screen, in logical pixels
    // Moves we asked for and the window manager has not confirmed yet, in the order we asked.
    std::deque<POINT> pendingMoves;
    bool requestedIconic = false;
    bool transient = false;
    const bool attached;
    POINT attachedOffBy{};
    // Sees a press anywhere in an attached window, its web views included, before they take it.
    GObjectPtr<GtkGesture> pressWatch;
    GtkWindow* keyboardBorrower = nullptr; // weak: cleared when the borrower goes
    std::string title;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    GObjectPtr<GdkCursor> cursor;
    guint pressedButton = 1;
    bool placeWhenMapped = false; // restored by the window manager: placed again once mapped
    guint32 pressTime = GDK_CURRENT_TIME;
};

} // namespace platform::x11
