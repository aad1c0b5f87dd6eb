#pragma once

#include <filesystem>
#include <string_view>

namespace desktop {

// A private folder under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "yunzhan-desktop");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;

    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

} // namespace desktop
