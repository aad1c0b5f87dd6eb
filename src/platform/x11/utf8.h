// Window texts are UTF-16 in the model and UTF-8 in GTK and WebKit.
#pragma once

#include <string>

namespace platform::x11 {

std::string ToUtf8(const std::u16string& text);
std::u16string FromUtf8(const char* text);

} // namespace platform::x11
