#pragma once

#include <filesystem>
#include <optional>

namespace desktop {

// Paths the build passes to desktop tests through the environment; empty when unset or not a file.
std::optional<std::filesystem::path> PathFromEnvironment(const char* variable);
// YUNZHAN_BINARY: the program under test.
std::optional<std::filesystem::path> YunzhanBinary();
// YUNZHAN_DEMO_BINARY: the demo operator site.
std::optional<std::filesystem::path> DemoBinary();
// YUNZHAN_DEMO_CERT: the demo site's certificate.
std::optional<std::filesystem::path> DemoCertificate();

} // namespace desktop
