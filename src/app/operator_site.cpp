/*
 * Returns two settings fixed by macros when the program is built.
 */
#include "app/operator_site.h"

namespace app {

std::string LoginHost() {
    return YUNZHAN_LOGIN_HOST;
}

std::string TrustedCertificateFile() {
    return YUNZHAN_TRUSTED_CERT;
}

} // namespace app
