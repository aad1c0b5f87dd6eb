#include "platform/gtk/shell/message_box.h"

#include "platform/model/message_loop.h"
#include "platform/support/text.h"

#include <gdk/gdkx.h>

namespace platform::x11 {

namespace {

constexpr UINT iconMask = 0xF0;
constexpr UINT iconWarning = 0x30;
constexpr UINT iconInformation = 0x40;
constexpr UINT iconQuestion = 0x20;

GtkMessageType MessageTypeFor(UINT type) {
    switch (type & iconMask) {
    case MB_ICONERROR:
        return GTK_MESSAGE_ERROR;
    case iconWarning:
        return GTK_MESSAGE_WARNING;
    case iconQuestion:
        return GTK_MESSAGE_QUESTION;
    case iconInformation:
        return GTK_MESSAGE_INFO;
    default:
        return GTK_MESSAGE_OTHER;
    }
}

void OnResponse(GtkDialog*, gint, gpointer answered) {
    *static_cast<bool*>(answered) = true;
}

} // namespace

int RunMessageBox(GtkWindow* parent, const std::u16string& text, const std::u16string& caption, UINT type) {
    if (QuitRequested())
        return 0;
    WidgetPtr dialog = AdoptWidget(gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, MessageTypeFor(type),
                                                          GTK_BUTTONS_OK, "%s", Utf16ToUtf8(text).c_str()));
    gtk_window_set_title(GTK_WINDOW(dialog.get()), Utf16ToUtf8(caption).c_str());
    gtk_window_set_position(GTK_WINDOW(dialog.get()),
                            parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    bool answered = false;
    g_signal_connect(dialog.get(), "response", G_CALLBACK(OnResponse), &answered);
    // Above every launcher window, whichever of them the window manager raised last, and with the keyboard: a
    // box left behind the login panel would leave the launcher looking frozen. A fresh server time gets past
    // the window manager's guard against windows that take the focus unasked.
    gtk_window_set_keep_above(GTK_WINDOW(dialog.get()), TRUE);
    gtk_widget_show(dialog.get());
    gtk_window_present_with_time(GTK_WINDOW(dialog.get()),
                                 gdk_x11_get_server_time(gtk_widget_get_window(dialog.get())));
    RunModalLoop([&answered] { return !answered; });
    g_signal_handlers_disconnect_by_data(dialog.get(), &answered);
    return answered ? IDOK : 0;
}

void ToolTipWindow::Show(const std::u16string& text, POINT screenPoint) {
    if (!window) {
        window = AdoptWidget(gtk_window_new(GTK_WINDOW_POPUP));
        gtk_window_set_type_hint(GTK_WINDOW(window.get()), GDK_WINDOW_TYPE_HINT_TOOLTIP);
        gtk_style_context_add_class(gtk_widget_get_style_context(window.get()), GTK_STYLE_CLASS_TOOLTIP);
        label = gtk_label_new(nullptr);
        gtk_widget_set_margin_start(label, 6);
        gtk_widget_set_margin_end(label, 6);
        gtk_widget_set_margin_top(label, 4);
        gtk_widget_set_margin_bottom(label, 4);
        gtk_container_add(GTK_CONTAINER(window.get()), label);
        gtk_widget_show(label);
    }
    gtk_label_set_text(GTK_LABEL(label), Utf16ToUtf8(text).c_str());
    gtk_window_resize(GTK_WINDOW(window.get()), 1, 1);
    // Below the pointer's tip, as the system places its tips.
    gtk_window_move(GTK_WINDOW(window.get()), screenPoint.x, screenPoint.y + 20);
    gtk_widget_show(window.get());
}

void ToolTipWindow::Hide() {
    if (window)
        gtk_widget_hide(window.get());
}

} // namespace platform::x11
