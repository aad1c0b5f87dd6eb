// One picture of many screenshots: each scaled down in a grid, with its name under it.
#pragma once

#include "image.h"

#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

struct NamedShot {
    std::string name;
    Image image;
};

// Writes the shots, in order, four to a row; false when nothing could be written.
bool WriteContactSheet(const std::vector<NamedShot>& shots, const std::filesystem::path& file);

} // namespace desktop
