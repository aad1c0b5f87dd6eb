#pragma once
// A network of the bench's own, so its demo site on port 8443 and the desktop tests' one never share the
// port (the site's socket allows port sharing, which would split the probes between two servers).

#include <string>

namespace bench {

// Moves this process (call it before any thread starts) into a new network namespace with loopback up.
bool EnterPrivateNetwork(std::string& error);

} // namespace bench
