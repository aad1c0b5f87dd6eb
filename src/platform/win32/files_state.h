// The files the program holds open for its own use, which file calls from any thread refuse to touch.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct FilesInUse {
    std::mutex mutex;
    std::vector<std::string> paths;
};

} // namespace platform
