#include "platform/gtk/windows/top_level_window.h"

#include "platform/gtk/windows/activation_request.h"
#include "platform/gtk/windows/key_codes.h"
#include "platform/gtk/windows/screen.h"
#include "platform/gtk/windows/solid_region.h"
#include "platform/model/input.h"
#include "platform/support/clip_holes.h"
#include "platform/support/text.h"
#include "platform/win32/gdi.h"

#include <gdk/gdkx.h>

#include <algorithm>

namespace platform::x11 {

namespace {

POINT EventPoint(double x, double y) {
    return {LONG(x), LONG(y)};
}

// Each GtkWindow knows the TopLevelWindow that made it.
constexpr char topLevelKey[] = "yunzhan-top-level";

// Focus given or taken by the launcher itself rather than by the window manager.
void SendFocus(GtkWindow* to, bool in) {
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(to));
    if (!gdkWindow)
        return;
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(gdkWindow));
    event->focus_change.send_event = TRUE;
    event->focus_change.in = in;
    gtk_widget_send_focus_change(GTK_WIDGET(to), event);
    gdk_event_free(event);
}

GObjectPtr<GdkPixbuf> PixbufOf(HICON icon) {
    cairo_surface_t* surface = icon ? IconSurface(icon) : nullptr;
    if (!surface)
        return nullptr;
    return AdoptGObject(gdk_pixbuf_get_from_surface(surface, 0, 0, cairo_image_surface_get_width(surface),
                                                    cairo_image_surface_get_height(surface)));
}

} // namespace

TopLevelWindow::TopLevelWindow(HWND topLevel, DisplayReports& reportTo, bool attachedToOwner,
                               bool askWindowManagerStates)
    : handle(topLevel), reports(reportTo),
      window(AdoptWidget(gtk_window_new(attachedToOwner ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL))),
      askStates(askWindowManagerStates), attached(attachedToOwner) {
    GtkWindow* gtkWindow = Window();
    gtk_window_set_decorated(gtkWindow, FALSE);
    gtk_window_set_gravity(gtkWindow, GDK_GRAVITY_STATIC);
    gtk_widget_set_app_paintable(window.get(), TRUE);
    GdkScreen* screen = gtk_widget_get_screen(window.get());
    // Per-pixel alpha only blends under a compositing manager; without one the shape cuts the window instead.
    composited = gdk_screen_is_composited(screen);
    fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window.get()), fixed);
    gtk_widget_show(fixed);
    gtk_widget_add_events(window.get(), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                            GDK_BUTTON_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK |
                                            GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK |
                                            GDK_PROPERTY_CHANGE_MASK);
    g_signal_connect(window.get(), "draw", G_CALLBACK(&TopLevelWindow::OnDraw), this);
    g_signal_connect(window.get(), "configure-event", G_CALLBACK(&TopLevelWindow::OnConfigure), this);
    g_signal_connect(window.get(), "window-state-event", G_CALLBACK(&TopLevelWindow::OnWindowState), this);
    g_signal_connect(window.get(), "map-event", G_CALLBACK(&TopLevelWindow::OnMap), this);
    g_signal_connect(window.get(), "unmap-event", G_CALLBACK(&TopLevelWindow::OnUnmap), this);
    g_signal_connect(window.get(), "property-notify-event", G_CALLBACK(&TopLevelWindow::OnProperty), this);
    g_signal_connect(window.get(), "delete-event", G_CALLBACK(&TopLevelWindow::OnDelete), this);
    g_signal_connect_after(window.get(), "focus-in-event", G_CALLBACK(&TopLevelWindow::OnFocusIn), this);
    g_signal_connect(window.get(), "motion-notify-event", G_CALLBACK(&TopLevelWindow::OnMotion), this);
    g_signal_connect(window.get(), "leave-notify-event", G_CALLBACK(&TopLevelWindow::OnLeave), this);
    g_signal_connect(window.get(), "button-press-event", G_CALLBACK(&TopLevelWindow::OnButtonPress), this);
    g_signal_connect(window.get(), "button-release-event", G_CALLBACK(&TopLevelWindow::OnButtonRelease),
                     this);
    g_signal_connect(window.get(), "key-press-event", G_CALLBACK(&TopLevelWindow::OnKeyPress), this);
    g_signal_connect(window.get(), "key-release-event", G_CALLBACK(&TopLevelWindow::OnKeyRelease), this);
    g_signal_connect_after(window.get(), "focus-out-event", G_CALLBACK(&TopLevelWindow::OnFocusOut), this);
    g_object_set_data(G_OBJECT(window.get()), topLevelKey, this);
    g_signal_connect(window.get(), "realize", G_CALLBACK(&TopLevelWindow::OnRealize), this);
    g_signal_connect(window.get(), "notify::scale-factor", G_CALLBACK(&TopLevelWindow::OnScaleChanged), this);
    if (attached) {
        pressWatch = AdoptGObject(gtk_gesture_multi_press_new(window.get()));
        gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(pressWatch.get()), GTK_PHASE_CAPTURE);
        g_signal_connect(pressWatch.get(), "pressed", G_CALLBACK(&TopLevelWindow::OnAttachedPressed), this);
    }
}

TopLevelWindow::~TopLevelWindow() {
    if (keyboardBorrower)
        g_object_remove_weak_pointer(G_OBJECT(keyboardBorrower),
                                     reinterpret_cast<gpointer*>(&keyboardBorrower));
    g_object_set_data(G_OBJECT(window.get()), topLevelKey, nullptr);
    g_signal_handlers_disconnect_by_data(window.get(), this);
}

void TopLevelWindow::Retire() {
    g_signal_handlers_disconnect_by_data(window.get(), this);
    if (pressWatch)
        g_signal_handlers_disconnect_by_data(pressWatch.get(), this);
    gtk_widget_hide(window.get());
}

void TopLevelWindow::Update(const WindowRecord& record, GtkWindow* transientParent, POINT ownerOffBy) {
    GtkWindow* gtkWindow = Window();
    if (const std::string text = Utf16ToUtf8(record.text);
        text != title || !gtk_window_get_title(gtkWindow)) {
        title = text;
        gtk_window_set_title(gtkWindow, title.c_str());
    }
    ApplyIcon(record.bigIcon, record.smallIcon);
    ApplyTranslucency(record.exStyle & WS_EX_LAYERED);
    // Tool windows and owned windows stay off the taskbar unless they ask for an entry of their own.
    const bool appWindow = record.exStyle & WS_EX_APPWINDOW;
    const bool skipTaskbar = !appWindow && ((record.exStyle & WS_EX_TOOLWINDOW) || record.owner);
    gtk_window_set_skip_taskbar_hint(gtkWindow, skipTaskbar);
    gtk_window_set_skip_pager_hint(gtkWindow, skipTaskbar);
    if (gtk_window_get_transient_for(gtkWindow) != transientParent)
        gtk_window_set_transient_for(gtkWindow, transientParent);
    transient = transientParent != nullptr;
    if (attached)
        attachedOffBy = ownerOffBy;
    modesOfItsOwn = askStates && !attached && !transient && !(record.exStyle & WS_EX_TOOLWINDOW);
    ApplyGeometry(record.rect);
    ApplyVisibility(record.Visible(), record.minimized);
}

void TopLevelWindow::ApplyGeometry(const RECT& rect) {
    GtkWindow* gtkWindow = Window();
    const ScreenFrame frame = CurrentScreenFrame();
    const WindowManagerMode mode = modesOfItsOwn ? ModeForPlace(rect, frame) : WindowManagerMode::Normal;
    const bool heldBefore = appliedMode == mode;
    const int width = std::max<int>(rect.Width(), 1);
    const int height = std::max<int>(rect.Height(), 1);
    const bool resized =
        !appliedRect || appliedRect->Width() != rect.Width() || appliedRect->Height() != rect.Height();
    if (resized) {
        gtk_window_set_default_size(gtkWindow, width, height);
        gtk_widget_set_size_request(fixed, width, height);
    }
    // A shown window's next state waits until the model's change is done, its children placed too: the
    // window manager reads the smallest size the window takes before it gives it the state's size, and a
    // page still full-screen-sized would keep a maximised window taller than the work area. A hidden window
    // takes its state with its next map.
    if (mode != WindowManagerMode::Normal && gtk_widget_get_mapped(window.get())) {
        wantedMode = mode;
        modeRequest.StartMilliseconds(0, &TopLevelWindow::OnModeRequest, this);
    } else {
        modeRequest.Stop();
        ApplyMode(mode);
    }
    if ((resized || !appliedRect) && mode == WindowManagerMode::Normal)
        gtk_window_resize(gtkWindow, width, height);
    if (mode != WindowManagerMode::Normal) {
        appliedRect = rect;
        if (heldBefore)
            FollowWindowManager(rect, frame);
        return;
    }
    // The model's origin is the primary monitor's corner, which moves when monitors come and go.
    POINT at = ToScreen(frame, {rect.left, rect.top});
    at.x += attachedOffBy.x;
    at.y += attachedOffBy.y;
    if (!appliedRect || appliedAt != at) {
        gtk_window_move(gtkWindow, at.x, at.y);
        pendingMoves.push_back(at);
    }
    appliedRect = rect;
    appliedAt = at;
}

void TopLevelWindow::ApplyMode(WindowManagerMode mode) {
    if (appliedMode == mode)
        return;
    GtkWindow* gtkWindow = Window();
    switch (mode) {
    case WindowManagerMode::FullScreen:
        gtk_window_fullscreen_on_monitor(gtkWindow, gtk_widget_get_screen(window.get()),
                                         PrimaryMonitorIndex());
        break;
    case WindowManagerMode::Maximized:
        // Maximised first: out of full screen the window manager then goes straight to the work area.
        gtk_window_maximize(gtkWindow);
        gtk_window_unfullscreen(gtkWindow);
        break;
    case WindowManagerMode::Normal:
        if (!appliedMode && !InWindowManagerState())
            break;
        gtk_window_unfullscreen(gtkWindow);
        gtk_window_unmaximize(gtkWindow);
        // Out of a state the window manager puts the window back where it was before: it is moved again.
        appliedRect.reset();
        break;
    }
    appliedMode = mode;
}

gboolean TopLevelWindow::OnModeRequest(gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    self->modeRequest.Fired();
    // Only a smaller state waits for the smaller smallest size; a larger one would send a resize first.
    if (self->wantedMode == WindowManagerMode::Maximized)
        gtk_container_check_resize(GTK_CONTAINER(self->window.get()));
    self->ApplyMode(self->wantedMode);
    return G_SOURCE_REMOVE;
}

bool TopLevelWindow::InWindowManagerState() const {
    GdkWindow* gdkWindow = gtk_widget_get_window(window.get());
    return gdkWindow &&
           (gdk_window_get_state(gdkWindow) & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED));
}

void TopLevelWindow::FollowWindowManager(const RECT& rect, const ScreenFrame& frame) {
    GdkWindow* gdkWindow = gtk_widget_get_window(window.get());
    if (!gdkWindow || !gtk_widget_get_mapped(window.get()))
        return;
    POINT placed{};
    gdk_window_get_origin(gdkWindow, &placed.x, &placed.y);
    const POINT model = FromScreen(frame, placed);
    appliedAt = placed;
    appliedRect = RECT{model.x, model.y, model.x + rect.Width(), model.y + rect.Height()};
    // The model is in the middle of its own change: it hears of the window manager's place afterwards.
    if (model != POINT{rect.left, rect.top})
        followWindowManager.StartMilliseconds(0, &TopLevelWindow::OnFollowWindowManager, this);
}

gboolean TopLevelWindow::OnFollowWindowManager(gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    self->followWindowManager.Fired();
    if (self->appliedRect)
        self->reports.WindowMoved(self->handle, {self->appliedRect->left, self->appliedRect->top});
    return G_SOURCE_REMOVE;
}

void TopLevelWindow::PlaceAsTheModelHasIt() {
    if (const WindowRecord* record = Windows().Find(handle)) {
        appliedRect.reset();
        appliedMode.reset();
        ApplyGeometry(record->rect);
    }
}

void TopLevelWindow::ApplyVisibility(bool visible, bool minimized) {
    GtkWindow* gtkWindow = Window();
    if (!visible) {
        if (gtk_widget_get_visible(window.get())) {
            gtk_widget_hide(window.get());
            // The window manager forgets an unmapped window's place and state: the next show asks again.
            appliedRect.reset();
            appliedMode.reset();
            modeRequest.Stop();
        }
        // Shown again, the window is painted afresh as on its first show: its last picture (the hidden login
        // panel's is 2.5 MB) would only wait for that.
        picture.reset();
        return;
    }
    if (minimized != requestedIconic) {
        requestedIconic = minimized;
        if (minimized)
            gtk_window_iconify(gtkWindow);
        else
            gtk_window_deiconify(gtkWindow);
    }
    if (!gtk_widget_get_visible(window.get()))
        gtk_widget_show(window.get());
}

void TopLevelWindow::ApplyTranslucency(bool layered) {
    GdkScreen* screen = gtk_widget_get_screen(window.get());
    GdkVisual* rgba = composited ? gdk_screen_get_rgba_visual(screen) : nullptr;
    const bool wanted = layered && rgba;
    if (wanted == translucent)
        return;
    translucent = wanted;
    // An X window keeps the visual it was made with: one already made is made again, and shown again by the
    // visibility that follows.
    if (gtk_widget_get_realized(window.get())) {
        gtk_widget_hide(window.get());
        gtk_widget_unrealize(window.get());
        appliedRect.reset();
    }
    gtk_widget_set_visual(window.get(), wanted ? rgba : gdk_screen_get_system_visual(screen));
}

std::optional<POINT> TopLevelWindow::PlacedOffBy() const {
    GdkWindow* gdkWindow = gtk_widget_get_window(window.get());
    if (!gdkWindow || !gtk_widget_get_mapped(window.get()) || !appliedRect)
        return std::nullopt;
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gdkWindow, &x, &y);
    return POINT{x - appliedAt.x, y - appliedAt.y};
}

void TopLevelWindow::RaiseAttached() {
    if (!attached || !gtk_widget_get_mapped(window.get()))
        return;
    if (GdkWindow* gdkWindow = gtk_widget_get_window(window.get()))
        gdk_window_raise(gdkWindow);
}

void TopLevelWindow::LendKeyboard(GtkWindow* borrower) {
    if (borrower == keyboardBorrower)
        return;
    if (keyboardBorrower) {
        SendFocus(keyboardBorrower, false);
        g_object_remove_weak_pointer(G_OBJECT(keyboardBorrower),
                                     reinterpret_cast<gpointer*>(&keyboardBorrower));
    }
    keyboardBorrower = borrower;
    if (!borrower)
        return;
    g_object_add_weak_pointer(G_OBJECT(borrower), reinterpret_cast<gpointer*>(&keyboardBorrower));
    if (gtk_window_is_active(Window()))
        SendFocus(borrower, true);
}

bool TopLevelWindow::PassKey(GdkEventKey* event) {
    if (!keyboardBorrower)
        return false;
    if (!gtk_widget_get_mapped(GTK_WIDGET(keyboardBorrower))) {
        LendKeyboard(nullptr);
        return false;
    }
    gtk_widget_event(GTK_WIDGET(keyboardBorrower), reinterpret_cast<GdkEvent*>(event));
    return true;
}

void TopLevelWindow::ApplyIcon(HICON big, HICON small) {
    if (big == bigIcon && small == smallIcon)
        return;
    bigIcon = big;
    smallIcon = small;
    GList* icons = nullptr;
    GObjectPtr<GdkPixbuf> bigPixbuf = PixbufOf(big);
    GObjectPtr<GdkPixbuf> smallPixbuf = PixbufOf(small != big ? small : nullptr);
    if (bigPixbuf)
        icons = g_list_append(icons, bigPixbuf.get());
    if (smallPixbuf)
        icons = g_list_append(icons, smallPixbuf.get());
    gtk_window_set_icon_list(Window(), icons);
    g_list_free(icons);
}

void TopLevelWindow::Present(const PresentedFrame& frame) {
    if (!frame.surface)
        return;
    // The system never draws into a presented frame again: a reference is enough, and a window's worth of
    // memory and copying less than a copy.
    cairo_surface_flush(frame.surface);
    picture = ShareSurface(frame.surface);
    const bool wasLayered = perPixelAlpha;
    perPixelAlpha = frame.perPixelAlpha;
    if (perPixelAlpha)
        solid = SolidRegion(picture.get());
    if (perPixelAlpha || wasLayered)
        ApplyShape();
    gtk_widget_queue_draw(window.get());
}

void TopLevelWindow::ApplyShape() {
    if (!perPixelAlpha || !solid) {
        gtk_widget_input_shape_combine_region(window.get(), nullptr);
        if (!composited)
            gtk_widget_shape_combine_region(window.get(), nullptr);
        return;
    }
    CairoRegion region(cairo_region_copy(solid.get()));
    for (const auto& [child, rect] : nativeChildren)
        cairo_region_union_rectangle(region.get(), &rect);
    if (composited)
        gtk_widget_input_shape_combine_region(window.get(), region.get());
    else
        gtk_widget_shape_combine_region(window.get(), region.get());
}

void TopLevelWindow::NativeChildPlaced(const void* child, const GdkRectangle& rect, bool visible) {
    if (visible)
        nativeChildren[child] = rect;
    else
        nativeChildren.erase(child);
    if (perPixelAlpha)
        ApplyShape();
}

void TopLevelWindow::NativeChildGone(const void* child) {
    if (nativeChildren.erase(child) && perPixelAlpha)
        ApplyShape();
}

void TopLevelWindow::Activate(bool minimized) {
    // Activating a minimised window leaves it minimised, as the model does.
    if (minimized || !gtk_widget_get_realized(window.get()))
        return;
    if (gtk_window_is_active(Window()))
        return;
    // An attached window takes the keyboard from its owner when the player clicks into it.
    if (attached)
        return;
    GdkWindow* gdkWindow = gtk_widget_get_window(window.get());
    // weston's window manager has no pager requests; GTK's own request suits it.
    if (!askStates) {
        gtk_window_present_with_time(Window(), gdk_x11_get_server_time(gdkWindow));
        return;
    }
    gtk_widget_show(window.get());
    AskToActivate(gdkWindow);
}

void TopLevelWindow::BeginMoveDrag(POINT screenPoint) {
    // A click already let go would leave the window manager moving the window until the next click.
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    GdkModifierType state = GdkModifierType(0);
    gdk_window_get_device_position(gdk_get_default_root_window(), pointer, nullptr, nullptr, &state);
    if (pressedButton < 1 || pressedButton > 5 || !(state & (GDK_BUTTON1_MASK << (pressedButton - 1))))
        return;
    pendingMoves.clear();
    const POINT at = ToScreen(CurrentScreenFrame(), screenPoint);
    gtk_window_begin_move_drag(Window(), gint(pressedButton), at.x, at.y, pressTime);
}

void TopLevelWindow::SetCursor(GdkCursor* shape) {
    cursor = RefGObject(shape);
    if (GdkWindow* gdkWindow = gtk_widget_get_window(window.get()))
        gdk_window_set_cursor(gdkWindow, shape);
}

bool TopLevelWindow::OwnEvent(GdkWindow* eventWindow) const {
    return eventWindow == gtk_widget_get_window(window.get());
}

gboolean TopLevelWindow::OnDraw(GtkWidget*, cairo_t* context, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    cairo_save(context);
    // A shown page covers its part of the window and redraws with every frame of its game: the picture
    // under it would be painted only to be painted over.
    if (!self->nativeChildren.empty()) {
        const int width = gtk_widget_get_allocated_width(self->window.get());
        const int height = gtk_widget_get_allocated_height(self->window.get());
        cairo_rectangle(context, 0, 0, width, height);
        // Where two overlap the picture is painted, never left out.
        for (const auto& [child, rect] : self->nativeChildren)
            platform::AddClipHole(context, rect.x, rect.y, rect.width, rect.height);
        cairo_clip(context);
    }
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    if (self->picture)
        cairo_set_source_surface(context, self->picture.get(), 0, 0);
    else
        cairo_set_source_rgba(context, 0, 0, 0, self->composited ? 0 : 1);
    cairo_paint(context);
    cairo_restore(context);
    return FALSE; // the native children draw on top
}

gboolean TopLevelWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    const POINT at{event->x, event->y};
    // Only a mapped window can have been moved by the user or the window manager.
    if (!gtk_widget_get_mapped(self->window.get()))
        return FALSE;
    if (!self->pendingMoves.empty()) {
        // Until the window manager has done our own moves, what it reports is older than the model. It does
        // them in the order we asked: a mode's geometry passes through the origin before it centres the
        // window, and a minimise and a restore each apply it, so one place may be asked for twice.
        auto& moves = self->pendingMoves;
        if (auto done = std::find(moves.begin(), moves.end(), at); done != moves.end())
            moves.erase(moves.begin(), done + 1);
        return FALSE;
    }
    // Nobody but the launcher moves an attached window.
    if (!self->appliedRect || self->appliedAt == at || self->attached)
        return FALSE;
    const POINT model = FromScreen(CurrentScreenFrame(), at);
    const RECT old = *self->appliedRect;
    self->appliedRect = RECT{model.x, model.y, model.x + old.Width(), model.y + old.Height()};
    self->appliedAt = at;
    HWND handle = self->handle;
    self->reports.WindowMoved(handle, model);
    return FALSE;
}

gboolean TopLevelWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    // Out of full screen or maximised (a page's, the model's, or the window manager's own doing) the window
    // manager puts the window back where it was before, after our own move: it goes where the model has it.
    constexpr auto states = GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED;
    if ((event->changed_mask & states) && !(event->new_window_state & states)) {
        self->PlaceAsTheModelHasIt();
        if (self->askStates && self->appliedRect && gtk_widget_get_mapped(self->window.get()))
            AskToPlace(gtk_widget_get_window(self->window.get()), self->appliedAt.x, self->appliedAt.y,
                       self->appliedRect->Width(), self->appliedRect->Height());
    }
    return FALSE;
}

// The toolkit's own iconified state is read from the window's properties as they are when it looks: a
// minimise and a restore that both came before it looked are lost. Unmaps and maps arrive in the order they
// were made.
void TopLevelWindow::WindowManagerActed(WindowManagerEvent event) {
    GdkWindow* gdkWindow = gtk_widget_get_window(window.get());
    // Our own hide unmaps the window too; a window kept above its owner is iconified with it by the window
    // manager, and the model hides it itself.
    if (!gdkWindow || !gtk_widget_get_visible(window.get()) || transient)
        return;
    const std::optional<bool> iconic = IconicAfter(event, ReadWindowManagerState(gdkWindow));
    if (!iconic || *iconic == requestedIconic)
        return;
    requestedIconic = *iconic;
    // A restored window goes where the model has it, whatever the window manager remembered: now, and again
    // once the window manager has mapped it, as it places a restored window itself.
    if (!*iconic) {
        PlaceAsTheModelHasIt();
        placeWhenMapped = event != WindowManagerEvent::Mapped;
    }
    reports.WindowMinimized(handle, *iconic);
}

gboolean TopLevelWindow::OnMap(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    if (self->placeWhenMapped) {
        self->placeWhenMapped = false;
        self->PlaceAsTheModelHasIt();
    }
    // A shape given before the window was mapped (as to a window made again with an alpha visual) is not seen
    // by the window manager's frame, which then takes the clicks of its holes: it is given once more.
    if (self->perPixelAlpha)
        self->ApplyShape();
    self->WindowManagerActed(WindowManagerEvent::Mapped);
    return FALSE;
}

gboolean TopLevelWindow::OnUnmap(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<TopLevelWindow*>(data)->WindowManagerActed(WindowManagerEvent::Unmapped);
    return FALSE;
}

gboolean TopLevelWindow::OnProperty(GtkWidget*, GdkEventProperty* event, gpointer data) {
    if (event->atom == gdk_atom_intern_static_string("WM_STATE") ||
        event->atom == gdk_atom_intern_static_string("_NET_WM_STATE"))
        static_cast<TopLevelWindow*>(data)->WindowManagerActed(WindowManagerEvent::StateChanged);
    return FALSE;
}

gboolean TopLevelWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    self->reports.CloseRequested(self->handle);
    return TRUE;
}

gboolean TopLevelWindow::OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    if (GtkWindow* borrower = static_cast<TopLevelWindow*>(data)->keyboardBorrower)
        SendFocus(borrower, false);
    return FALSE;
}

gboolean TopLevelWindow::OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    if (GtkWindow* borrower = self->keyboardBorrower)
        SendFocus(borrower, true);
    self->reports.WindowActivated(self->handle);
    return FALSE;
}

gboolean TopLevelWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    if (!self->OwnEvent(event->window))
        return FALSE;
    self->reports.PointerMoved(self->handle, EventPoint(event->x, event->y));
    return TRUE;
}

gboolean TopLevelWindow::OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    if (!self->OwnEvent(event->window) || event->mode != GDK_CROSSING_NORMAL)
        return FALSE;
    self->reports.PointerLeft(self->handle);
    return FALSE;
}

gboolean TopLevelWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    // The model finds double-clicks itself from the press times.
    if (!self->OwnEvent(event->window) || event->type != GDK_BUTTON_PRESS)
        return self->OwnEvent(event->window);
    if (event->button != GDK_BUTTON_PRIMARY && event->button != GDK_BUTTON_SECONDARY)
        return FALSE;
    // A click on the owner itself takes its keys back.
    self->LendKeyboard(nullptr);
    self->pressedButton = event->button;
    self->pressTime = event->time;
    const MouseButton button = event->button == GDK_BUTTON_PRIMARY ? MouseButton::Left : MouseButton::Right;
    self->reports.ButtonPressed(self->handle, EventPoint(event->x, event->y), button, event->time);
    return TRUE; // the window may be gone now
}

gboolean TopLevelWindow::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    if (!self->OwnEvent(event->window))
        return FALSE;
    if (event->button != GDK_BUTTON_PRIMARY && event->button != GDK_BUTTON_SECONDARY)
        return FALSE;
    const MouseButton button = event->button == GDK_BUTTON_PRIMARY ? MouseButton::Left : MouseButton::Right;
    self->reports.ButtonReleased(self->handle, EventPoint(event->x, event->y), button);
    return TRUE;
}

gboolean TopLevelWindow::OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
    return static_cast<TopLevelWindow*>(data)->PassKey(event);
}

gboolean TopLevelWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    // A hot key the desktop could not bind system-wide is one here, before the page sees it.
    if (const UINT hotKey = VirtualKeyFromKeySym(gdk_keyval_to_lower(event->keyval));
        hotKey && self->reports.OwnWindowHotKey(HotKeyModifiersFromX(event->state), hotKey))
        return TRUE;
    if (self->PassKey(event))
        return TRUE;
    // Keys for a native child (a web view) go to it, and so do keys for the widgets it shows over its page (a
    // script's dialog, the sign-in dialog of a site).
    if (GtkWidget* focus = gtk_window_get_focus(self->Window());
        focus && gtk_widget_is_ancestor(focus, self->fixed))
        return FALSE;
    const UINT virtualKey = VirtualKeyFromKeySym(gdk_keyval_to_lower(event->keyval));
    if (!virtualKey)
        return FALSE;
    self->reports.KeyPressed(self->handle, virtualKey);
    return TRUE;
}

// The desktop's scale changed while the window was up: the window keeps its logical place and size, and its
// input shape is sent again in the new device pixels.
void TopLevelWindow::OnScaleChanged(GtkWidget*, GParamSpec*, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    self->PlaceAsTheModelHasIt();
    if (self->perPixelAlpha)
        self->ApplyShape();
    gtk_widget_queue_draw(self->window.get());
}

void TopLevelWindow::OnAttachedPressed(GtkGestureMultiPress*, gint, gdouble, gdouble, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    GtkWindow* owner = gtk_window_get_transient_for(self->Window());
    if (auto* ownerWindow =
            owner ? static_cast<TopLevelWindow*>(g_object_get_data(G_OBJECT(owner), topLevelKey)) : nullptr)
        ownerWindow->LendKeyboard(self->Window());
}

void TopLevelWindow::OnRealize(GtkWidget* widget, gpointer data) {
    auto* self = static_cast<TopLevelWindow*>(data);
    if (self->cursor)
        gdk_window_set_cursor(gtk_widget_get_window(widget), self->cursor.get());
}

} // namespace platform::x11
