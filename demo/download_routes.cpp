/*
 * Sends generated bytes as downloads and keeps a record of how each planned transfer ended. Both
 * download routes lead to SendFile, which reads the query and either answers an empty body at once
 * or gives httplib a provider that makes the bytes piece by piece. The outcome goes to the
 * "downloads" list in the shared SiteState, which the probe route returns as JSON.
 */
#include "download_routes.h"

#include "json_writer.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t chunkBytes = 16 * 1024;

// The server's own name for the file: any UTF-8 without line breaks, quoted.
std::string QuotedFileName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '\r' || c == '\n')
            continue;
        // A backslash in front keeps a quote inside the name from ending the quoted string: a"b is
        // sent as "a\"b".
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Text that is not a number counts as 0, and larger values are capped at 64 MiB (67108864). The
// fallback is returned as it is.
std::size_t SizeParameter(const httplib::Request& request, const char* name, std::size_t fallback) {
    if (!request.has_param(name))
        return fallback;
    return std::min<std::size_t>(std::strtoull(request.get_param_value(name).c_str(), nullptr, 10), 64 << 20);
}

// /download/file?name=N&size=S[&cut=C]: an attachment of S bytes named N; with cut, the connection breaks
// after C bytes although S were announced. /download/plain/N?size=S: the same bytes as a type no browser
// shows, without a name of the server's.
void SendFile(const httplib::Request& request, httplib::Response& response, SiteState& state) {
    // Only the plain route's pattern has a capture group, so only there does matches hold a second
    // entry, the name.
    const bool attachment = request.matches.size() < 2;
    const std::string name = attachment ? request.get_param_value("name") : std::string(request.matches[1]);
    const std::size_t size = SizeParameter(request, "size", 0);
    // size=100&cut=40 gives 40, and cut=500 gives 100. Without cut it equals size, which is how a
    // whole transfer is told from a broken one below.
    const std::size_t cut = std::min(SizeParameter(request, "cut", size), size);
    response.set_header("Cache-Control", "no-store");
    if (attachment)
        response.set_header("Content-Disposition", "attachment; filename=" + QuotedFileName(name));
    // The name is captured by value because httplib calls the provider after this function has
    // returned.
    auto record = [&state, name](std::size_t sent, bool broken) {
        state.probes.Add(
            "downloads",
            JsonObject().Add("name", name).Add("sent", double(sent)).Add("broken", broken).Text());
    };
    if (size == 0) {
        response.set_content("", "application/octet-stream");
        record(0, false);
        return;
    }
    response.set_content_provider(
        size, "application/octet-stream",
        [cut, record](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // Returning false makes httplib give up the response although the full size was
            // announced, so the client sees a short body.
            if (offset >= cut) {
                record(offset, true);
                return false;
            }
            // With size=40000 and cut=20000 the calls send bytes 0 to 16383, then 16384 to 19999,
            // and the third call breaks off.
            const std::size_t end = std::min({offset + length, offset + chunkBytes, cut});
            std::string chunk;
            for (std::size_t at = offset; at < end; ++at)
                chunk += DownloadByte(at);
            return sink.write(chunk.data(), chunk.size());
        },
        [record, size, cut](bool success) {
            // A cut transfer was already recorded by the provider. One that the client abandons
            // leaves no record.
            if (success && cut == size)
                record(size, false);
        });
}

} // namespace

void InstallDownloadRoutes(httplib::Server& server, SiteState& state) {
    server.Get("/download/file", [&state](const httplib::Request& request, httplib::Response& response) {
        SendFile(request, response, state);
    });
    server.Get(R"(/download/plain/([^/]+))",
               [&state](const httplib::Request& request, httplib::Response& response) {
                   SendFile(request, response, state);
               });
    server.Get("/probe/downloads", [&state](const httplib::Request&, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        response.set_content(state.probes.ListJson("downloads"), "application/json; charset=utf-8");
    });
}
