#include "platform/x11/tray_icons.h"

#include <cstdlib>

#include "platform/shell.h"
#include "platform/text.h"

namespace platform::x11 {

namespace {

GObjectPtr<GdkPixbuf> PixbufFromPng(const std::vector<std::uint8_t>& png) {
    if (png.empty())
        return nullptr;
    GObjectPtr<GdkPixbufLoader> loader = AdoptGObject(gdk_pixbuf_loader_new());
    const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    if (!written || !closed)
        return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    return pixbuf ? GObjectPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref(pixbuf))) : nullptr;
}

// The double-click time and distance of the user's settings.
std::pair<guint32, int> DoubleClickLimits() {
    gint time = 400;
    gint distance = 5;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-double-click-time", &time, "gtk-double-click-distance", &distance,
                     nullptr);
    return {guint32(time), distance};
}

} // namespace

// GtkStatusIcon is the XEmbed tray icon GTK 3 still offers; trays of this desktop speak only XEmbed.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

TrayIcons::~TrayIcons() {
    for (auto& [key, icon] : icons)
        g_signal_handlers_disconnect_by_data(icon->statusIcon.get(), icon.get());
}

bool TrayIcons::Add(const TrayIconRecord& record) {
    const std::pair<HWND, UINT> key{record.window, record.id};
    if (icons.count(key))
        return false;
    auto icon = std::make_unique<Icon>();
    icon->owner = this;
    icon->window = record.window;
    icon->id = record.id;
    GObjectPtr<GdkPixbuf> pixbuf = PixbufFromPng(record.iconPng);
    GtkStatusIcon* statusIcon = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf.get())
                                       : gtk_status_icon_new_from_icon_name("application-x-executable");
    icon->statusIcon = GObjectPtr<GObject>(G_OBJECT(statusIcon));
    if (!record.tip.empty())
        gtk_status_icon_set_tooltip_text(statusIcon, Utf16ToUtf8(record.tip).c_str());
    gtk_status_icon_set_visible(statusIcon, TRUE);
    g_signal_connect(statusIcon, "button-press-event", G_CALLBACK(&TrayIcons::OnButton), icon.get());
    g_signal_connect(statusIcon, "button-release-event", G_CALLBACK(&TrayIcons::OnButton), icon.get());
    icons.emplace(key, std::move(icon));
    return true;
}

bool TrayIcons::Remove(HWND window, UINT id) {
    auto found = icons.find({window, id});
    if (found == icons.end())
        return false;
    GtkStatusIcon* statusIcon = GTK_STATUS_ICON(found->second->statusIcon.get());
    g_signal_handlers_disconnect_by_data(statusIcon, found->second.get());
    gtk_status_icon_set_visible(statusIcon, FALSE);
    icons.erase(found);
    return true;
}

G_GNUC_END_IGNORE_DEPRECATIONS

// The messages the system's notification area sends: clicks pair up as they do there, a press that follows a
// single press closely is the double-click and the one after it starts a new pair (GTK would call a third
// press a triple-click and a fourth a single one).
UINT TrayIcons::Icon::MessageFor(const GdkEventButton& event) {
    const bool left = event.button == GDK_BUTTON_PRIMARY;
    const bool right = event.button == GDK_BUTTON_SECONDARY;
    if (event.type == GDK_BUTTON_RELEASE)
        return left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : 0;
    if (event.type != GDK_BUTTON_PRESS)
        return 0;
    if (!left) {
        singlePress.reset();
        return right ? WM_RBUTTONDOWN : 0;
    }
    const auto [time, distance] = DoubleClickLimits();
    const bool paired = singlePress && event.time - singlePress->time <= time &&
                        std::abs(event.x_root - singlePress->x) <= distance &&
                        std::abs(event.y_root - singlePress->y) <= distance;
    if (paired) {
        singlePress.reset();
        return WM_LBUTTONDBLCLK;
    }
    singlePress = Press{event.time, event.x_root, event.y_root};
    return WM_LBUTTONDOWN;
}

gboolean TrayIcons::OnButton(GObject*, GdkEventButton* event, gpointer data) {
    auto* icon = static_cast<Icon*>(data);
    // The icon may be gone once its window has handled the message.
    DisplayReports* reports = icon->owner->reports;
    if (const UINT message = icon->MessageFor(*event); message && reports)
        reports->TrayIconEvent(icon->window, icon->id, message);
    return TRUE;
}

} // namespace platform::x11
