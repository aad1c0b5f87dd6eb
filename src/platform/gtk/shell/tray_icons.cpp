/*
 * Keeps the launcher's tray icons and shows them either as status-notifier items or in the XEmbed
 * tray. Bus callbacks record in watcherPresent and hostPresent what is known of the watcher and
 * its hosts; Place turns that into one choice and moves the icons when it changes. Clicks from
 * both trays end in Report as mouse messages. A menu that a host draws itself is requested by
 * reporting a right-button release and picked up in TakeMenu. Callbacks carry raw pointers to
 * TrayIcons or to an Icon, so they must be detached before either goes.
 */
#include "platform/gtk/shell/tray_icons.h"

#include <cstdlib>

#include "platform/gtk/shell/desktop_settings.h"
#include "platform/support/png_decode.h"
#include "platform/support/text.h"
#include "platform/win32/shell.h"

#include <gdk/gdkx.h>

#include <string>

namespace platform::x11 {

namespace {

GObjectPtr<GdkPixbuf> PixbufFromPng(const std::vector<std::uint8_t>& png) {
    if (png.empty())
        return nullptr;
    GObjectPtr<GdkPixbufLoader> loader = AdoptGObject(gdk_pixbuf_loader_new());
    const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr);
    // Closed even after a failed write, because a loader expects to be closed before it is
    // released.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    if (!written || !closed)
        return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    // The loader owns the pixbuf it returns, so a reference is taken before the loader goes.
    return pixbuf ? GObjectPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref(pixbuf))) : nullptr;
}

StatusItemLook LookOf(const TrayIconRecord& record) {
    StatusItemLook look;
    look.tip = Utf16ToUtf8(record.tip);
    look.title = look.tip;
    // An icon that does not decode leaves the size at 0 and the pixels empty, and the item then
    // offers no pixmap.
    if (CairoSurface icon = DecodePng(record.iconPng)) {
        look.iconWidth = cairo_image_surface_get_width(icon.get());
        look.iconHeight = cairo_image_surface_get_height(icon.get());
        look.iconPixels = StatusItemPixels(icon.get());
    }
    return look;
}

} // namespace

// Each step stops a source of callbacks that hold the TrayIcons pointer. A cancelled call still
// runs its callback, but OnBus and OnHostsAnswer return on that error before they use the pointer.
// The signal subscription is dropped while the bus reference is still held.
TrayIcons::WatcherWatch::~WatcherWatch() {
    if (cancellable)
        g_cancellable_cancel(cancellable.get());
    if (hostSignals)
        g_dbus_connection_signal_unsubscribe(bus.get(), hostSignals);
    if (id)
        g_bus_unwatch_name(id);
}

// Until the bus answers, and without one, icons go to the XEmbed tray.
TrayIcons::TrayIcons() {
    watcher.cancellable = AdoptGObject(g_cancellable_new());
    g_bus_get(G_BUS_TYPE_SESSION, watcher.cancellable.get(), &TrayIcons::OnBus, this);
}

// A session bus that ends takes the watcher along, not the launcher: GDBus would otherwise end the process.
void TrayIcons::OnBus(GObject*, GAsyncResult* result, gpointer data) {
    GError* rawError = nullptr;
    GObjectPtr<GDBusConnection> bus = AdoptGObject(g_bus_get_finish(result, &rawError));
    GErrorPtr error(rawError);
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    if (!bus)
        return;
    auto* icons = static_cast<TrayIcons*>(data);
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    // Any signal of the watcher about hosts (registered, unregistered) asks again.
    icons->watcher.hostSignals = g_dbus_connection_signal_subscribe(
        bus.get(), "org.kde.StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", nullptr,
        "/StatusNotifierWatcher", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &TrayIcons::OnHostsChanged, icons,
        nullptr);
    // GDBus reports the name's current state once after this call, so a watcher that is already
    // running is noticed too.
    icons->watcher.id = g_bus_watch_name_on_connection(
        bus.get(), "org.kde.StatusNotifierWatcher", G_BUS_NAME_WATCHER_FLAGS_NONE,
        &TrayIcons::OnWatcherAppeared, &TrayIcons::OnWatcherVanished, icons, nullptr);
    // Moved only now, as the calls above still use the local pointer. AskForHosts needs the stored
    // one, and the handlers that lead to it run later, from the main loop.
    icons->watcher.bus = std::move(bus);
}

TrayIcons::~TrayIcons() {
    // GTK may hold the status icon longer than the map does, so the handlers that carry the Icon
    // pointer are disconnected first.
    for (auto& [key, icon] : icons)
        HideFromXEmbedTray(*icon);
}

bool TrayIcons::Add(const TrayIconRecord& record) {
    const std::pair<HWND, UINT> key{record.window, record.id};
    if (icons.count(key))
        return false;
    // Allocated on its own so that its address stays the same for the handlers and signals that
    // capture it.
    auto icon = std::make_unique<Icon>();
    icon->owner = this;
    icon->record = record;
    Show(*icon);
    icons.emplace(key, std::move(icon));
    return true;
}

bool TrayIcons::Remove(HWND window, UINT id) {
    auto found = icons.find({window, id});
    if (found == icons.end())
        return false;
    HideFromXEmbedTray(*found->second);
    // Erasing the icon also destroys its status item, whose closed connection removes it from the
    // hosts.
    icons.erase(found);
    return true;
}

namespace {

bool XEmbedTrayPresent() {
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display))
        return false;
    ::Display* x = GDK_DISPLAY_XDISPLAY(display);
    // An XEmbed tray announces itself by owning this per-screen selection, "_NET_SYSTEM_TRAY_S0"
    // on screen 0.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
    return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
}

} // namespace

// An item that cannot be started, for instance because the session bus is out of reach, falls back
// to the XEmbed tray for this icon alone.
void TrayIcons::Show(Icon& icon) {
    if (!usingStatusItems || !ShowAsStatusItem(icon))
        ShowInXEmbedTray(icon);
}

bool TrayIcons::ShowAsStatusItem(Icon& icon) {
    // The lambdas may keep a reference to the icon because the icon owns the item that holds them.
    StatusNotifierItem::Handlers handlers{
        [this, &icon](std::string_view method, int x, int y) { OnItemCall(icon, method, x, y); },
        [this, &icon] { OnItemRefused(icon); },
        {[this, &icon] { AskForMenu(icon); }, [this, &icon](UINT command) { OnMenuChosen(icon, command); }}};
    icon.item = StatusNotifierItem::Start(LookOf(icon.record), std::move(handlers));
    return icon.item != nullptr;
}

// GtkStatusIcon is the XEmbed tray icon GTK 3 still offers.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

void TrayIcons::ShowInXEmbedTray(Icon& icon) {
    GObjectPtr<GdkPixbuf> pixbuf = PixbufFromPng(icon.record.iconPng);
    GtkStatusIcon* statusIcon = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf.get())
                                       : gtk_status_icon_new_from_icon_name("application-x-executable");
    // Takes over the reference that the gtk_status_icon_new functions return.
    icon.statusIcon = GObjectPtr<GObject>(G_OBJECT(statusIcon));
    if (!icon.record.tip.empty())
        gtk_status_icon_set_tooltip_text(statusIcon, Utf16ToUtf8(icon.record.tip).c_str());
    gtk_status_icon_set_visible(statusIcon, TRUE);
    g_signal_connect(statusIcon, "button-press-event", G_CALLBACK(&TrayIcons::OnButton), &icon);
    g_signal_connect(statusIcon, "button-release-event", G_CALLBACK(&TrayIcons::OnButton), &icon);
}

// Does nothing for an icon that is not in this tray, so callers need not check.
void TrayIcons::HideFromXEmbedTray(Icon& icon) {
    if (!icon.statusIcon)
        return;
    GtkStatusIcon* statusIcon = GTK_STATUS_ICON(icon.statusIcon.get());
    // Matches the data pointer given to g_signal_connect, which removes both button handlers at
    // once.
    g_signal_handlers_disconnect_by_data(statusIcon, &icon);
    gtk_status_icon_set_visible(statusIcon, FALSE);
    icon.statusIcon.reset();
}

G_GNUC_END_IGNORE_DEPRECATIONS

// Every icon leaves the tray it is in and is shown again in the other; the model sees the same icons.
void TrayIcons::Place() {
    // The X server is asked about a tray only when the watcher has said that no host is there; in
    // the other cases the answer would not change the choice. Watcher present and host unknown
    // gives true; host false with an XEmbed tray gives false.
    const bool wanted =
        UseStatusItems(watcherPresent, hostPresent, hostPresent == false && XEmbedTrayPresent());
    if (wanted == usingStatusItems)
        return;
    // Set before the loop because Show reads it to choose the tray.
    usingStatusItems = wanted;
    for (auto& [key, icon] : icons) {
        HideFromXEmbedTray(*icon);
        icon->item.reset();
        Show(*icon);
    }
}

void TrayIcons::OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto* icons = static_cast<TrayIcons*>(data);
    icons->watcherPresent = true;
    // An answer from an earlier watcher says nothing about this one. The new answer arrives later,
    // so Place first decides with the host unknown and OnHostsAnswer calls it again.
    icons->hostPresent.reset();
    icons->AskForHosts();
    icons->Place();
}

void TrayIcons::OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* icons = static_cast<TrayIcons*>(data);
    icons->watcherPresent = false;
    icons->hostPresent.reset();
    icons->Place();
}

void TrayIcons::AskForHosts() {
    g_dbus_connection_call(
        watcher.bus.get(), "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
        "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, watcher.cancellable.get(),
        &TrayIcons::OnHostsAnswer, this);
}

void TrayIcons::OnHostsChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* signal, GVariant*, gpointer data) {
    // Signals about items are ignored. The property is read again instead of being derived from
    // the signal, since one host leaving does not mean that none is left.
    if (std::string_view(signal).starts_with("StatusNotifierHost"))
        static_cast<TrayIcons*>(data)->AskForHosts();
}

void TrayIcons::OnHostsAnswer(GObject* bus, GAsyncResult* result, gpointer data) {
    GError* rawError = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &rawError));
    GErrorPtr error(rawError);
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    // A failed call or a value that is not a boolean counts as no host.
    bool registered = false;
    if (reply) {
        GVariant* value = nullptr;
        g_variant_get(reply.get(), "(v)", &value);
        // g_variant_get returns a new reference for "v", which this releases.
        GVariantPtr held(value);
        registered =
            g_variant_is_of_type(held.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(held.get());
    }
    auto* icons = static_cast<TrayIcons*>(data);
    icons->hostPresent = registered;
    icons->Place();
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

bool TrayIcons::Shown(HWND window, UINT id) const {
    auto found = icons.find({window, id});
    if (found == icons.end())
        return false;
    const Icon& icon = *found->second;
    // An unknown host counts as not shown here, although UseStatusItems treats it as present.
    if (icon.item)
        return hostPresent.value_or(false);
    return icon.statusIcon && gtk_status_icon_is_embedded(GTK_STATUS_ICON(icon.statusIcon.get()));
}

G_GNUC_END_IGNORE_DEPRECATIONS

// A watcher that would not take the item, or a bus that closed: the icon goes to the XEmbed tray rather than
// nowhere, and comes back as an item when a watcher appears again.
void TrayIcons::OnItemRefused(Icon& icon) {
    icon.item.reset();
    watcherPresent = false;
    // With this cleared, newly added icons go to the XEmbed tray as well, and Place sees a change
    // once a watcher appears; left true, Place would return early and move nothing.
    usingStatusItems = false;
    if (!icon.statusIcon)
        ShowInXEmbedTray(icon);
}

// The launcher is asked for its menu in the way a right click asks for it. The flag, set before
// the report, marks the next menu of this window as meant for the host, and TakeMenu clears it.
void TrayIcons::AskForMenu(Icon& icon) {
    icon.menuWanted = true;
    Report(icon, WM_RBUTTONUP);
}

// True means the menu went to a host. The flag is used up by one menu, so a later one is not taken
// unless a host asks again.
bool TrayIcons::TakeMenu(HWND owner, const std::vector<MenuItemRecord>& items) {
    for (auto& [key, icon] : icons)
        if (icon->menuWanted && icon->record.window == owner && icon->item) {
            icon->menuWanted = false;
            icon->menuOwner = owner;
            icon->item->SetMenu(items);
            return true;
        }
    return false;
}

void TrayIcons::OnMenuChosen(const Icon& icon, UINT command) {
    // Without a menu taken earlier there is no owner to send the command to, and the choice is
    // dropped.
    if (reports && icon.menuOwner)
        reports->MenuCommandChosen(icon.menuOwner, command);
}

void TrayIcons::OnItemCall(Icon& icon, std::string_view method, int x, int y) {
    const UINT message = MouseMessageForCall(method);
    // A host that opens the launcher's own menu: the menu goes on the screen.
    if (message == WM_RBUTTONUP)
        icon.menuWanted = false;
    if (message == WM_LBUTTONDBLCLK &&
        !icon.activations.Take(ActivatePairing::Clock::now(),
                               std::chrono::milliseconds(DesktopDoubleClick().milliseconds)))
        return;
    // SecondaryActivate and Scroll arrive here as message 0, for which Report sends nothing.
    Report(icon, message);
    // A host that knows no point says (0, 0); the pointer is then the best guess. Hosts count device pixels.
    const int scale = gdk_window_get_scale_factor(gdk_get_default_root_window());
    // Stored after Report, which clears the point of the previous event. At scale 2 a host's
    // (2400, 40) becomes (1200, 20).
    if (message == WM_RBUTTONUP && (x || y))
        menuPoint = POINT{x / scale, y / scale};
}

void TrayIcons::Report(const Icon& icon, UINT message) {
    menuPoint.reset();
    if (message && reports)
        reports->TrayIconEvent(icon.record.window, icon.record.id, message);
}

// The messages the system's notification area sends: clicks pair up as they do on the windows (GTK would call
// a third press a triple-click and a fourth a single one).
UINT TrayIcons::Icon::MessageFor(const GdkEventButton& event) {
    const bool left = event.button == GDK_BUTTON_PRIMARY;
    const bool right = event.button == GDK_BUTTON_SECONDARY;
    if (event.type == GDK_BUTTON_RELEASE)
        return left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : 0;
    // GDK sends its double and triple press events in addition to the plain presses, so dropping
    // them loses no click.
    if (event.type != GDK_BUTTON_PRESS)
        return 0;
    if (!left) {
        // A press of another button breaks the pair: left, right, left is not a double-click.
        clicks.Reset();
        return right ? WM_RBUTTONDOWN : 0;
    }
    const POINT at{int(event.x_root), int(event.y_root)};
    // The double-click message replaces the second button-down, as on Windows: down, up,
    // double-click, up.
    return clicks.Press(event.time, at, DesktopDoubleClick()) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
}

gboolean TrayIcons::OnButton(GObject*, GdkEventButton* event, gpointer data) {
    auto* icon = static_cast<Icon*>(data);
    // The icon may be gone once its window has handled the message.
    if (const UINT message = icon->MessageFor(*event))
        icon->owner->Report(*icon, message);
    // Stops GTK's own handling, which would emit its activate and popup-menu signals for the same
    // click.
    return TRUE;
}

} // namespace platform::x11
