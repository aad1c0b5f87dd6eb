#pragma once
// The demo site's static files, compiled into the server, looked up by URL path.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct EmbeddedFile {
    std::string_view path;
    std::string_view content;
};

// Filled by the generated embedded_site_data.cpp.
const std::vector<EmbeddedFile>& EmbeddedSiteFiles();

struct SiteFile {
    std::string_view content;
    std::string mimeType;
    std::string etag;
};

// The file served at a URL path ("/hsr/index.php"), with its type and a validator for caches.
std::optional<SiteFile> FindSiteFile(std::string_view path);
