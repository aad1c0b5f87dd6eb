#include "platform/x11/tray_icons.h"

#include "platform/shell.h"
#include "platform/x11/utf8.h"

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

// The mouse message the system's notification area sends for a button event.
UINT MouseMessageFor(const GdkEventButton& event) {
    const bool left = event.button == GDK_BUTTON_PRIMARY;
    const bool right = event.button == GDK_BUTTON_SECONDARY;
    switch (event.type) {
    case GDK_BUTTON_PRESS:
        return left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : 0;
    case GDK_2BUTTON_PRESS:
        return left ? WM_LBUTTONDBLCLK : 0;
    case GDK_BUTTON_RELEASE:
        return left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : 0;
    default:
        return 0;
    }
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
    icon->window = record.window;
    icon->id = record.id;
    GObjectPtr<GdkPixbuf> pixbuf = PixbufFromPng(record.iconPng);
    GtkStatusIcon* statusIcon = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf.get())
                                       : gtk_status_icon_new_from_icon_name("application-x-executable");
    icon->statusIcon = GObjectPtr<GObject>(G_OBJECT(statusIcon));
    if (!record.tip.empty())
        gtk_status_icon_set_tooltip_text(statusIcon, ToUtf8(record.tip).c_str());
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

gboolean TrayIcons::OnButton(GObject*, GdkEventButton* event, gpointer data) {
    const auto* icon = static_cast<const Icon*>(data);
    if (const UINT message = MouseMessageFor(*event))
        TrayIconEvent(icon->window, icon->id, message);
    return TRUE;
}

} // namespace platform::x11
