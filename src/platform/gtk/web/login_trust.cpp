#include "platform/gtk/web/login_trust.h"

#include "platform/support/c_handle.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#ifndef YUNZHAN_TRUSTED_CERT
#define YUNZHAN_TRUSTED_CERT ""
#endif
#ifndef YUNZHAN_LOGIN_HOST
#define YUNZHAN_LOGIN_HOST ""
#endif

namespace platform::x11 {

namespace {

struct HostAndPort {
    std::string host;
    std::optional<int> port;
};

HostAndPort LoginHost() {
    const std::string setting = YUNZHAN_LOGIN_HOST;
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

bool OnLoginHost(const char* address) {
    const HostAndPort login = LoginHost();
    CHandle<GUri, g_uri_unref> uri(address ? g_uri_parse(address, G_URI_FLAGS_NONE, nullptr) : nullptr);
    if (!uri || login.host.empty() || g_strcmp0(g_uri_get_scheme(uri.get()), "https") != 0)
        return false;
    const char* host = g_uri_get_host(uri.get());
    if (!host || g_ascii_strcasecmp(host, login.host.c_str()) != 0)
        return false;
    const int port = g_uri_get_port(uri.get()) == -1 ? 443 : g_uri_get_port(uri.get());
    return !login.port || *login.port == port;
}

} // namespace

LoginTrust::LoginTrust() {
    const std::string certificateFile = YUNZHAN_TRUSTED_CERT;
    if (certificateFile.empty() || LoginHost().host.empty())
        return;
    GError* rawError = nullptr;
    certificate = AdoptGObject(g_tls_certificate_new_from_file(certificateFile.c_str(), &rawError));
    GErrorPtr error(rawError);
    if (!certificate)
        std::fprintf(stderr, "yunzhan: cannot read the login host's certificate %s: %s\n",
                     certificateFile.c_str(), error ? error->message : "unknown error");
}

void LoginTrust::Trust(WebKitWebContext* context) const {
    if (certificate)
        webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(),
                                                          LoginHost().host.c_str());
}

bool LoginTrust::TrustAgain(WebKitWebContext* context, const char* failingUri,
                            GTlsCertificate* presented) const {
    if (!certificate || !presented || !OnLoginHost(failingUri) ||
        !g_tls_certificate_is_same(certificate.get(), presented))
        return false;
    webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), LoginHost().host.c_str());
    return true;
}

} // namespace platform::x11
