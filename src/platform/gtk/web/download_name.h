// The file name a save dialog suggests for a download: the server's name made harmless for the player's
// folder.
#pragma once

#include <string>
#include <string_view>

namespace platform::x11 {

// The name used when nothing of the server's is left.
inline constexpr char fallbackDownloadName[] = "下载";
// Longest suggested name in bytes of UTF-8, well under the file system's 255 with room for our temporary
// name.
inline constexpr std::size_t maxDownloadNameBytes = 200;

// The last path part of `suggested` (either slash), without control characters, invalid UTF-8 or leading
// dots, cut to maxDownloadNameBytes on a character boundary and keeping a short extension.
std::string SafeDownloadName(std::string_view suggested);

} // namespace platform::x11
