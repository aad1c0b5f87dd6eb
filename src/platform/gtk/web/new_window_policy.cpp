/*
 * Decides whether a page's request for a new window may go to the desktop's browser, and launches
 * it there. Allow spends the one remembered press, and OpenInPlayersBrowser does no checking of
 * its own, so a caller has to ask Allow first.
 */
#include "platform/gtk/web/new_window_policy.h"

#include "platform/support/glib_handles.h"

#include <gio/gio.h>

#include <cctype>
#include <cstdio>

namespace platform::x11 {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

bool IsWebAddress(std::string_view address) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
        if (StartsWithNoCase(address, scheme) && address.size() > scheme.size())
            return true;
    return false;
}

bool NewWindowPolicy::Allow(std::string_view address, bool userGesture) {
    // A script may ask again and again within one click: one address leaves per press.
    if (!userGesture || !pressUnused || !IsWebAddress(address))
        return false;
    // Reached on a yes alone, so a refused address leaves the press for the next request.
    pressUnused = false;
    return true;
}

void OpenInPlayersBrowser(const std::string& address) {
    GError* rawError = nullptr;
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &rawError)) {
        GErrorPtr error(rawError);
        std::fprintf(stderr, "yunzhan: cannot open a web address in the browser: %s\n",
                     error ? error->message : "no browser");
    }
}

} // namespace platform::x11
