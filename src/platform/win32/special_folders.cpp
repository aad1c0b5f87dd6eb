#include "platform/win32/special_folders.h"

#include "platform/support/text.h"
#include "platform/win32/files.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// A base directory from the environment, as the XDG base-directory rules give it: a relative or empty value
// is ignored, and without an absolute home there is no folder at all. Trailing separators are dropped, so the
// result joins with "/" into a clean path.
std::optional<std::string> BaseFolder(const char* variable, const char* underHome) {
    auto withoutTrailing = [](std::string folder) {
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        return folder;
    };
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return withoutTrailing(value);
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return std::nullopt;
    return withoutTrailing(home) + "/" + underHome;
}

} // namespace

std::optional<std::string> CookieFolder() {
    auto base = BaseFolder("XDG_DATA_HOME", ".local/share");
    if (!base)
        return std::nullopt;
    return *base + "/yunzhan/Cookies";
}

std::optional<std::string> InternetCacheFolder() {
    auto base = BaseFolder("XDG_CACHE_HOME", ".cache");
    if (!base)
        return std::nullopt;
    return *base + "/yunzhan/Temporary Internet Files";
}

std::optional<std::string> ConfigFolder() {
    auto base = BaseFolder("XDG_CONFIG_HOME", ".config");
    if (!base)
        return std::nullopt;
    return *base + "/yunzhan";
}

} // namespace platform

BOOL SHGetSpecialFolderPathW(HWND, char16_t* path, int csidl, BOOL create) {
    if (!path || create)
        return FALSE;
    std::optional<std::string> folder;
    if (csidl == CSIDL_COOKIES)
        folder = platform::CookieFolder();
    else if (csidl == CSIDL_INTERNET_CACHE)
        folder = platform::InternetCacheFolder();
    if (!folder)
        return FALSE;
    const std::u16string wide = platform::PathToWide(*folder);
    if (wide.size() >= MAX_PATH)
        return FALSE;
    std::copy(wide.begin(), wide.end(), path);
    path[wide.size()] = u'\0';
    return TRUE;
}
