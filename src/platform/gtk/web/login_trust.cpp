/*
 * Loads one extra TLS certificate and has WebKit accept it for a single configured host. The
 * constructor splits the setting into host and port and reads the file; when the host or file is
 * missing or unreadable the certificate stays null, and the other methods then do nothing or
 * answer false. WebKit's exception goes by host without a port, so the port is compared in Covers,
 * which TrustAgain asks first.
 */
#include "platform/gtk/web/login_trust.h"

#include "platform/support/c_handle.h"

#include <cstdio>
#include <cstdlib>

namespace platform::x11 {

namespace {

struct HostAndPort {
    std::string host;
    std::optional<int> port;
};

// "name:8443" gives name and 8443, and "[::1]:8443" gives ::1 and 8443, the brackets dropped
// because GUri reports an IPv6 host without them. "name:" has nothing after the colon, so the port
// stays unset and matches any.
HostAndPort SplitHost(const std::string& setting) {
    std::string host = setting;
    std::size_t portAt = setting.rfind(':');
    if (!setting.empty() && setting.front() == '[') {
        const std::size_t close = setting.find(']');
        host = close == std::string::npos ? setting : setting.substr(1, close - 1);
        portAt = close == std::string::npos ? std::string::npos : setting.find(':', close);
    } else if (portAt != std::string::npos) {
        host = setting.substr(0, portAt);
    }
    if (portAt == std::string::npos || portAt + 1 >= setting.size())
        return {host, std::nullopt};
    return {host, std::atoi(setting.c_str() + portAt + 1)};
}

} // namespace

LoginTrust::LoginTrust(const LoginSite& site) {
    HostAndPort login = SplitHost(site.host);
    host = std::move(login.host);
    port = login.port;
    if (site.certificateFile.empty() || host.empty())
        return;
    GError* rawError = nullptr;
    certificate = AdoptGObject(g_tls_certificate_new_from_file(site.certificateFile.c_str(), &rawError));
    GErrorPtr error(rawError);
    if (!certificate)
        std::fprintf(stderr, "yunzhan: cannot read the login host's certificate %s: %s\n",
                     site.certificateFile.c_str(), error ? error->message : "unknown error");
}

void LoginTrust::Trust(WebKitWebContext* context) const {
    if (certificate)
        webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), host.c_str());
}

bool LoginTrust::Covers(const char* address, GTlsCertificate* presented) const {
    if (!certificate || !presented || !g_tls_certificate_is_same(certificate.get(), presented))
        return false;
    CHandle<GUri, g_uri_unref> uri(address ? g_uri_parse(address, G_URI_FLAGS_NONE, nullptr) : nullptr);
    if (!uri || g_strcmp0(g_uri_get_scheme(uri.get()), "https") != 0)
        return false;
    const char* uriHost = g_uri_get_host(uri.get());
    if (!uriHost || g_ascii_strcasecmp(uriHost, host.c_str()) != 0)
        return false;
    // GUri gives -1 for an address that names no port; the scheme is known to be https by now, so
    // that means 443.
    const int uriPort = g_uri_get_port(uri.get()) == -1 ? 443 : g_uri_get_port(uri.get());
    return !port || *port == uriPort;
}

bool LoginTrust::TrustAgain(WebKitWebContext* context, const char* failingUri,
                            GTlsCertificate* presented) const {
    if (!Covers(failingUri, presented))
        return false;
    webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), host.c_str());
    return true;
}

} // namespace platform::x11
