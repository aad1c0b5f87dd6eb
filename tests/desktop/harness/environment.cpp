/*
 * Looks up the files the tests depend on, each under a fixed environment variable name.
 */
#include "environment.h"

#include <cstdlib>

namespace desktop {

std::optional<std::filesystem::path> PathFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    // The null test has to come first: the dereference and the path made from value both need a
    // real string.
    if (value == nullptr || *value == '\0' || !std::filesystem::is_regular_file(value)) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> YunzhanBinary() {
    return PathFromEnvironment("YUNZHAN_BINARY");
}

std::optional<std::filesystem::path> DemoBinary() {
    return PathFromEnvironment("YUNZHAN_DEMO_BINARY");
}

std::optional<std::filesystem::path> DemoCertificate() {
    return PathFromEnvironment("YUNZHAN_DEMO_CERT");
}

} // namespace desktop
