#pragma once
// Routes that answer with files to save: whole, empty, or cut off half way.

#include "site_routes.h"

void InstallDownloadRoutes(httplib::Server& server, SiteState& state);

// The byte at `offset` of every file these routes send, so a test can check a saved file byte for byte.
inline char DownloadByte(std::size_t offset) {
    return static_cast<char>('A' + (offset * 7) % 26);
}
