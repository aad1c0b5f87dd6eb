// The launcher's own folders: the web engine's cookies and disk cache, which the browser gives to WebKit
// and the cache cleaner empties, so both ask here, and what it remembers about the machine.
#pragma once

#include "platform/contract/win_types.h"

#include <optional>
#include <string>

inline constexpr int CSIDL_INTERNET_CACHE = 0x20;
inline constexpr int CSIDL_COOKIES = 0x21;

// Writes the folder, without a trailing separator, into path (MAX_PATH characters). Only the two folders
// above are known. The folder is never created here (the browser makes its own), so create must be FALSE.
BOOL SHGetSpecialFolderPathW(HWND owner, char16_t* path, int csidl, BOOL create);

namespace platform {

// $XDG_DATA_HOME/yunzhan/Cookies (default ~/.local/share): WebKit's persistent cookie database.
std::optional<std::string> CookieFolder();
// $XDG_CACHE_HOME/yunzhan/Temporary Internet Files (default ~/.cache): WebKit's disk cache.
std::optional<std::string> InternetCacheFolder();
// $XDG_CONFIG_HOME/yunzhan (default ~/.config): what the launcher remembers about this machine.
std::optional<std::string> ConfigFolder();

} // namespace platform
