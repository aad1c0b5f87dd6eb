/*
 * Finds an embedded file by its exact URL path with a linear search. The MIME type comes from the
 * path's ending and the ETag from the content, both worked out anew on each lookup, while the
 * content is returned as a view of the embedded data.
 */
#include "embedded_site.h"

#include <cstdint>
#include <cstdio>

namespace {

std::string MimeTypeOf(std::string_view path) {
    struct Entry {
        std::string_view extension;
        const char* type;
    };
    static constexpr Entry types[] = {
        {".php", "text/html; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".json", "application/json"},
        {".wav", "audio/wav"},
        {".mp3", "audio/mpeg"},
        {".m4a", "audio/mp4"},
        {".ogg", "audio/ogg"},
        {".opus", "audio/ogg; codecs=opus"},
        {".mp4", "video/mp4"},
        {".webm", "video/webm"},
    };
    // The whole ending must match, case included: "/a.json" does not end with ".js", so the order
    // of the entries does not matter.
    for (const Entry& entry : types) {
        if (path.ends_with(entry.extension)) {
            return entry.type;
        }
    }
    return "application/octet-stream";
}

// FNV-1a: the validator only has to change when the content does.
std::string EtagOf(std::string_view content) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char byte : content) {
        hash = (hash ^ byte) * 1099511628211ULL;
    }
    // The quotes are part of an ETag. With 16 hex digits and the terminator they take 19 of the 24
    // bytes.
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

std::optional<SiteFile> FindSiteFile(std::string_view path) {
    for (const EmbeddedFile& file : EmbeddedSiteFiles()) {
        if (file.path == path) {
            return SiteFile{file.content, MimeTypeOf(path), EtagOf(file.content)};
        }
    }
    return std::nullopt;
}
