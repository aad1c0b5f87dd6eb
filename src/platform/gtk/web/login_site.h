// What the application names for its login page: the one place besides the system's store that a certificate
// is trusted for. The web engine has no site of its own.
#pragma once

#include <string>

namespace platform::x11 {

struct LoginSite {
    std::string host;            // "name", "name:port" or "[address]:port"; empty: none
    std::string certificateFile; // a PEM file trusted for that host alone; empty: the system's store alone
};

} // namespace platform::x11
