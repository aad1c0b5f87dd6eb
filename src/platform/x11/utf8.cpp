/*
 * Converts between UTF-16 and UTF-8 through GLib, copying each result into a standard string and
 * freeing GLib's buffer through its holder. A failed conversion gives an empty string.
 */
#include "platform/x11/utf8.h"

#include "platform/x11/glib_handles.h"

namespace platform::x11 {

std::string ToUtf8(const std::u16string& text) {
    GCharPtr converted(g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()), glong(text.size()),
                                       nullptr, nullptr, nullptr));
    return converted ? std::string(converted.get()) : std::string();
}

std::u16string FromUtf8(const char* text) {
    if (!text)
        return {};
    // Counted in 16-bit units without the terminator, so a surrogate pair adds two.
    glong length = 0;
    std::unique_ptr<gunichar2, GFreeRelease> converted(g_utf8_to_utf16(text, -1, nullptr, &length, nullptr));
    return converted ? std::u16string(reinterpret_cast<const char16_t*>(converted.get()), std::size_t(length))
                     : std::u16string();
}

} // namespace platform::x11
