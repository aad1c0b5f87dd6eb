// The one extra certificate a demo or test build trusts, for the login host alone. The network process keeps
// the trust, so a new network process has to be told again.
#pragma once

#include "platform/gtk/web/login_site.h"
#include "platform/support/glib_ptr.h"

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace platform::x11 {

class LoginTrust {
public:
    // Reads the site's certificate; none when the site names no host or no certificate, or it cannot be read.
    explicit LoginTrust(const LoginSite& site);

    // Trusts the site's certificate for the login host (nothing when there is none).
    void Trust(WebKitWebContext* context) const;

    // Whether `address` is on the login host and `presented` is exactly the site's certificate.
    bool Covers(const char* address, GTlsCertificate* presented) const;

    // When the failure is one that Covers, trusts the certificate again and returns true; any other failure
    // is left as it is.
    bool TrustAgain(WebKitWebContext* context, const char* failingUri, GTlsCertificate* presented) const;

private:
    std::string host;
    std::optional<int> port; // none: any port
    GObjectPtr<GTlsCertificate> certificate;
};

} // namespace platform::x11
