/*
 * Keeps a list of the folders that searches hold open and resolves paths against it. An OpenFolder
 * enters itself when constructed and leaves when destroyed, and a mutex guards the list because
 * threads share it. Resolve falls back to the whole path when no folder fits.
 */
#include "platform/win32/open_folders.h"

#include "platform/win32/win32_state.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

OpenFolders& Folders() {
    return Win32State::Current().folders;
}

} // namespace

OpenFolder::OpenFolder(std::string named, UniqueFd opened)
    : path(std::move(named)), descriptor(std::make_shared<const UniqueFd>(std::move(opened))) {
    OpenFolders& registry = Folders();
    std::lock_guard lock(registry.mutex);
    registry.folders.push_back(this);
}

OpenFolder::~OpenFolder() {
    // A search closed after its platform has gone is listed nowhere.
    if (!Win32State::Exists())
        return;
    OpenFolders& registry = Folders();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.folders, this);
}

PathAt Resolve(const std::string& path) {
    PathAt at;
    at.name = path.c_str();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return at;
    // "/a/b/c.txt" splits into the folder "/a/b" and the name "c.txt"; the folder text must equal
    // a search's path exactly.
    const std::string_view folder = std::string_view(path).substr(0, slash);
    const std::string_view name = std::string_view(path).substr(slash + 1);
    // "." and ".." would name the folder itself or the one above it, which no search lists.
    if (name.empty() || name == "." || name == "..")
        return at;
    const std::thread::id thread = std::this_thread::get_id();
    OpenFolders& registry = Folders();
    std::lock_guard lock(registry.mutex);
    // Goes from the back, so the newest of several searches on one folder is taken.
    auto found =
        std::find_if(registry.folders.rbegin(), registry.folders.rend(), [&](const OpenFolder* open) {
            return open->Thread() == thread && open->Path() == folder;
        });
    if (found != registry.folders.rend()) {
        // Shares the descriptor while the lock is held, before another thread could remove the
        // folder.
        at.folder = (*found)->Descriptor();
        at.name = path.c_str() + slash + 1;
    }
    return at;
}

} // namespace platform
