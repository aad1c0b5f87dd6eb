/*
 * Checks when a login site's own certificate is accepted for an address. A table pairs a site and
 * an address with the certificate the server presents, and each row is put to a new trust object.
 * Coverage needs https, a matching host and port, and the very certificate the site names. The two
 * certificates are read from files once and lent to the rows.
 */
#include <gtest/gtest.h>

#include "platform/gtk/web/login_trust.h"

namespace {

using platform::AdoptGObject;
using platform::GObjectPtr;
using platform::x11::LoginSite;
using platform::x11::LoginTrust;

// The returned pointer owns the certificate. It is null when the file cannot be read, since the
// error itself is not asked for.
GObjectPtr<GTlsCertificate> ReadCertificate(const char* file) {
    return AdoptGObject(g_tls_certificate_new_from_file(file, nullptr));
}

enum class Presented { Own, Other, None };

// The presented certificate is kept as a kind, so the table can be written before the certificates
// are loaded.
struct Case {
    const char* name;
    LoginSite site;
    const char* address;
    Presented presented;
    bool covered;
};

TEST(LoginTrustTest, OnlyTheSitesOwnCertificateOnItsLoginHostIsCovered) {
    const LoginSite demo{"localhost:8443", DEMO_CERT};
    // A port in the site's host is binding and a missing one is not: "localhost:8443" refuses port
    // 9443, while "localhost" accepts both 9443 and the default port. Sites with an empty host, an
    // empty certificate path or an unreadable certificate cover nothing, even when the presented
    // certificate is the right one.
    const Case cases[] = {
        {"the login page", demo, "https://localhost:8443/hsr/index.php", Presented::Own, true},
        {"the host in capitals", demo, "https://LOCALHOST:8443/game/?client=1", Presented::Own, true},
        {"another certificate", demo, "https://localhost:8443/", Presented::Other, false},
        {"no certificate", demo, "https://localhost:8443/", Presented::None, false},
        {"another port", demo, "https://localhost:9443/", Presented::Own, false},
        {"the default port", demo, "https://localhost/", Presented::Own, false},
        {"plain http", demo, "http://localhost:8443/", Presented::Own, false},
        {"another name for the machine", demo, "https://127.0.0.1:8443/", Presented::Own, false},
        {"no address", demo, nullptr, Presented::Own, false},
        {"not an address", demo, "localhost:8443", Presented::Own, false},
        {"a host without a port, on any port",
         {"localhost", DEMO_CERT},
         "https://localhost:9443/",
         Presented::Own,
         true},
        {"a host without a port, on the default one",
         {"localhost", DEMO_CERT},
         "https://localhost/",
         Presented::Own,
         true},
        {"an address literal with a port",
         {"[::1]:8443", DEMO_CERT},
         "https://[::1]:8443/",
         Presented::Own,
         true},
        {"an address literal on another port",
         {"[::1]:8443", DEMO_CERT},
         "https://[::1]/",
         Presented::Own,
         false},
        {"a site without a certificate",
         {"localhost:8443", ""},
         "https://localhost:8443/",
         Presented::Own,
         false},
        {"a site without a host", {"", DEMO_CERT}, "https://localhost:8443/", Presented::Own, false},
        {"no site", {}, "https://localhost:8443/", Presented::Own, false},
        {"a certificate that cannot be read",
         {"localhost:8443", "/nonexistent/cert.pem"},
         "https://localhost:8443/",
         Presented::Own,
         false},
    };
    const GObjectPtr<GTlsCertificate> own = ReadCertificate(DEMO_CERT);
    const GObjectPtr<GTlsCertificate> other = ReadCertificate(DEMO_UNTRUSTED_CERT);
    // An unread certificate would be passed on as null and look like the "no certificate" row, so
    // the test stops here instead of giving misleading results.
    ASSERT_TRUE(own && other);
    for (const Case& c : cases) {
        // The raw pointer is borrowed. The owners above outlive the loop.
        GTlsCertificate* presented = c.presented == Presented::Own     ? own.get()
                                     : c.presented == Presented::Other ? other.get()
                                                                       : nullptr;
        EXPECT_EQ(LoginTrust(c.site).Covers(c.address, presented), c.covered) << c.name;
    }
}

} // namespace
