// What the file calls keep: the files the program holds open for its own use, which file calls from any
// thread refuse to touch, and the folders that file searches list now.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct FilesInUse {
    std::mutex mutex;
    std::vector<std::string> paths;
};

class OpenFolder;

struct OpenFolders {
    std::mutex mutex;
    std::vector<const OpenFolder*> folders; // innermost search last
};

} // namespace platform
