// The one extra certificate a demo or test build trusts, for the login host alone. The network process keeps
// the trust, so a new network process has to be told again.
#pragma once

#include "platform/support/glib_ptr.h"

#include <webkit2/webkit2.h>

namespace platform::x11 {

class LoginTrust {
public:
    // Reads the build's certificate; none when the build names none or it cannot be read.
    LoginTrust();

    // Trusts the build's certificate for the login host (nothing when there is none).
    void Trust(WebKitWebContext* context) const;

    // When `failingUri` is on the login host and `presented` is exactly the build's certificate, trusts it
    // again and returns true; any other failure is left as it is.
    bool TrustAgain(WebKitWebContext* context, const char* failingUri, GTlsCertificate* presented) const;

private:
    GObjectPtr<GTlsCertificate> certificate;
};

} // namespace platform::x11
