// The operator's site as this build names it: the host of its login page and the one certificate a demo or
// test build trusts for that host alone. The build's settings are read here and nowhere else.
#pragma once

#include <string>

namespace app {

// "name", "name:port" or "[address]:port" of the login page.
std::string LoginHost();

// A PEM file trusted for the login host alone; empty: the system's store alone.
std::string TrustedCertificateFile();

} // namespace app
