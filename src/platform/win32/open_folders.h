// The folders that file searches list, kept open while a search lasts. A path in a folder that one of the
// calling thread's searches lists is found from that open folder: only the entry's own name is looked up, so
// working down a tree costs no walk of the whole path on every call, and a folder swapped for a link while it
// is being emptied cannot lead the calls on its entries outside it.
#pragma once

#include "platform/support/unique_fd.h"

#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

// Where a call finds a path: an open folder and the entry's name in it, or the whole path from the working
// folder when no search lists the folder.
class PathAt {
public:
    int Folder() const { return folder ? folder->Get() : AT_FDCWD; }
    const char* Name() const { return name; }

private:
    friend PathAt Resolve(const std::string& path);
    std::shared_ptr<const UniqueFd> folder; // kept open while the call runs, whoever ends the search
    const char* name = nullptr;             // within the caller's path
};

// The caller's path must outlive the result.
PathAt Resolve(const std::string& path);

class OpenFolder {
public:
    // The folder as the search named it (without its last "/"), and its descriptor.
    OpenFolder(std::string path, UniqueFd descriptor);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    std::string_view Path() const { return path; }
    std::thread::id Thread() const { return thread; }
    const std::shared_ptr<const UniqueFd>& Descriptor() const { return descriptor; }

private:
    std::string path;
    std::shared_ptr<const UniqueFd> descriptor;
    std::thread::id thread = std::this_thread::get_id();
};

} // namespace platform
