// The one extra certificate a demo or test build trusts, for the login host alone. The network process keeps
// the trust, so a new network process has to be told again.
#pragma once

#include <webkit2/webkit2.h>

namespace platform::x11 {

// Trusts the build's certificate for the login host (nothing when the build names none).
void TrustLoginCertificate(WebKitWebContext* context);

// When `failingUri` is on the login host and `certificate` is exactly the build's certificate, trusts it
// again and returns true; any other failure is left as it is.
bool TrustLoginCertificateAgain(WebKitWebContext* context, const char* failingUri,
                                GTlsCertificate* certificate);

} // namespace platform::x11
