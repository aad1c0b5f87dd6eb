/*
 * Makes a uniquely named folder on construction and deletes it on destruction; an empty path marks
 * an object that owns none.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

namespace desktop {

TempDir::TempDir(std::string_view prefix) {
    // mkdtemp replaces the six X characters in place, so it needs a writable string. On failure
    // the path stays empty, which callers can test.
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) {
        path = pattern;
    }
}

TempDir::~TempDir() {
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

TempDir::TempDir(TempDir&& other) noexcept : path(std::exchange(other.path, {})) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
    std::swap(path, other.path);
    return *this;
}

} // namespace desktop
