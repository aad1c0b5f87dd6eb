#pragma once
// A network of a test program's or the bench's own, so demo sites on port 8443 of runs side by side never
// share the port (the site's socket allows port sharing, which would split the requests between two servers).

#include <string>

namespace desktop {

// Moves this process (call it before any thread starts) into a new network namespace with loopback up.
// Without the right to make one, it makes a user namespace first, mapping the caller's own ids.
bool EnterPrivateNetwork(std::string& error);

// Gives this process (after EnterPrivateNetwork, before any thread starts) a /tmp/.X11-unix of its own: an
// empty tmpfs in a mount namespace whose mounts reach no other. X servers that choose their display number
// themselves (mutter's and weston's XWayland, from :0 up) then never share a socket file with another run's,
// which a sandboxed web process would reach through the file.
bool EnterPrivateXSockets(std::string& error);

} // namespace desktop
