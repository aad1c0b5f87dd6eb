// Runs a desktop test program in a network of its own, so test programs side by side each have their own demo
// site on the same port, and with X sockets of its own.

#include "private_network.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s program [argument...]\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!desktop::EnterPrivateNetwork(error)) {
        std::fprintf(stderr, "no network of its own for %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!desktop::EnterPrivateXSockets(error)) {
        std::fprintf(stderr, "no X sockets of its own for %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    execv(argv[1], argv + 1);
    std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
