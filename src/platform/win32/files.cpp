#include "platform/win32/files.h"

#include "platform/model/model.h"
#include "platform/support/text.h"
#include "platform/support/unique_fd.h"
#include "platform/win32/files_state.h"
#include "platform/win32/list_search.h"
#include "platform/win32/open_folders.h"
#include "platform/win32/win32_state.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct ListedEntry {
    std::u16string name;
    DWORD attributes = 0;
};

using FileSearch = platform::ListSearch<ListedEntry, std::unique_ptr<platform::OpenFolder>>;

void Give(FileSearch& search, WIN32_FIND_DATAW* found) {
    const ListedEntry& entry = *search.Next();
    search.Advance();
    if (!found)
        return;
    found->dwFileAttributes = entry.attributes;
    std::copy(entry.name.begin(), entry.name.end(), found->cFileName);
    found->cFileName[entry.name.size()] = u'\0';
}

// The bytes the wide path stands for; nothing, with the last error set, when it stands for no file name.
std::optional<std::string> PathOf(const char16_t* path) {
    std::optional<std::string> bytes = path ? platform::WideToPath(path) : std::string();
    if (!bytes)
        SetLastError(ERROR_INVALID_NAME);
    return bytes;
}

DWORD AttributesOf(const struct stat& status) {
    DWORD attributes = 0;
    if (S_ISLNK(status.st_mode))
        return FILE_ATTRIBUTE_REPARSE_POINT;
    if (S_ISDIR(status.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(status.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool ReadOnly(const struct stat& status) {
    return !S_ISLNK(status.st_mode) && !(status.st_mode & S_IWUSR);
}

// "." and ".." first, as the original system lists them, then by name, so a listing does not depend on the
// order the file system happens to keep.
bool ListedBefore(const ListedEntry& a, const ListedEntry& b) {
    auto rank = [](const ListedEntry& entry) { return entry.name == u"." ? 0 : entry.name == u".." ? 1 : 2; };
    if (rank(a) != rank(b))
        return rank(a) < rank(b);
    return a.name < b.name;
}

// The kind of entry the folder itself records, so listing a large folder costs no call per entry; only a
// file system that records none is asked entry by entry.
std::optional<DWORD> KindFromListing(unsigned char type) {
    switch (type) {
    case DT_DIR:
        return FILE_ATTRIBUTE_DIRECTORY;
    case DT_LNK:
        return FILE_ATTRIBUTE_REPARSE_POINT;
    case DT_UNKNOWN:
        return std::nullopt;
    default:
        return FILE_ATTRIBUTE_NORMAL;
    }
}

// The folder, open for the search's calls, and its entries; nothing, with the last error set, when it cannot
// be opened.
std::unique_ptr<platform::OpenFolder> ListFolder(const std::string& folder,
                                                 std::vector<ListedEntry>& entries) {
    const std::string named = folder.empty() ? "/" : folder;
    const platform::PathAt at = platform::Resolve(named);
    platform::UniqueFd descriptor(
        openat(at.Folder(), at.Name(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!descriptor) {
        SetLastError(platform::ErrorFromErrno(errno));
        return nullptr;
    }
    // The listing reads a descriptor of its own; the search keeps the first.
    platform::UniqueFd listed(fcntl(descriptor.Get(), F_DUPFD_CLOEXEC, 0));
    platform::UniqueDir directory(listed ? fdopendir(listed.Get()) : nullptr);
    if (!directory) {
        SetLastError(platform::ErrorFromErrno(errno));
        return nullptr;
    }
    listed.Release(); // the listing closes it now
    while (const dirent* entry = readdir(directory.get())) {
        std::optional<DWORD> attributes = KindFromListing(entry->d_type);
        if (!attributes) {
            struct stat status;
            if (fstatat(dirfd(directory.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            attributes = AttributesOf(status) & ~FILE_ATTRIBUTE_READONLY;
            if (*attributes == 0)
                attributes = FILE_ATTRIBUTE_NORMAL;
        }
        std::u16string name = platform::PathToWide(entry->d_name);
        if (name.size() >= MAX_PATH)
            continue;
        entries.push_back({std::move(name), *attributes});
    }
    std::sort(entries.begin(), entries.end(), ListedBefore);
    return std::make_unique<platform::OpenFolder>(folder, std::move(descriptor));
}

// Only the patterns that match every entry are understood.
std::optional<std::string> SearchedFolder(std::string pattern) {
    for (std::string_view everything : {"/*.*", "/*"}) {
        if (pattern.ends_with(everything)) {
            pattern.resize(pattern.size() - everything.size());
            return pattern;
        }
    }
    return std::nullopt;
}

} // namespace

HANDLE FindFirstFileW(const char16_t* pattern, WIN32_FIND_DATAW* found) {
    const std::optional<std::string> path = PathOf(pattern);
    if (!path)
        return INVALID_HANDLE_VALUE;
    const std::optional<std::string> folder = SearchedFolder(*path);
    if (!folder) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<ListedEntry> entries;
    std::unique_ptr<platform::OpenFolder> open = ListFolder(*folder, entries);
    if (!open)
        return INVALID_HANDLE_VALUE;
    if (entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_unique<FileSearch>(std::move(entries), std::move(open));
    Give(*search, found);
    return search.release();
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* found) {
    FileSearch* search = FileSearch::Of(handle);
    if (!search)
        return Fail(ERROR_INVALID_HANDLE);
    if (!search->Next())
        return Fail(ERROR_NO_MORE_FILES);
    Give(*search, found);
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    return FileSearch::Close(handle);
}

DWORD GetFileAttributesW(const char16_t* path) {
    const std::optional<std::string> file = PathOf(path);
    if (!file)
        return INVALID_FILE_ATTRIBUTES;
    const platform::PathAt at = platform::Resolve(*file);
    struct stat status;
    if (fstatat(at.Folder(), at.Name(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        SetLastError(platform::ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(status);
}

BOOL SetFileAttributesW(const char16_t* path, DWORD attributes) {
    const std::optional<std::string> named = PathOf(path);
    if (!named)
        return FALSE;
    const platform::PathAt at = platform::Resolve(*named);
    struct stat status;
    if (fstatat(at.Folder(), at.Name(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail(platform::ErrorFromErrno(errno));
    if (S_ISLNK(status.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    // A folder whose rights the caller lacks is refused, as the original system refuses one its ACL shuts
    // out: giving back only the write permission would leave it neither locked nor usable.
    if (S_ISDIR(status.st_mode) && faccessat(at.Folder(), at.Name(), R_OK | X_OK, AT_EACCESS) != 0)
        return Fail(platform::ErrorFromErrno(errno));
    mode_t mode = status.st_mode & 07777;
    mode = attributes & FILE_ATTRIBUTE_READONLY ? mode & ~mode_t(0222) : mode | S_IWUSR;
    if (mode == (status.st_mode & 07777))
        return TRUE;
    // Refuses a link that took the file's place since it was read, rather than changing what it points to.
    if (fchmodat(at.Folder(), at.Name(), mode, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail(platform::ErrorFromErrno(errno));
    return TRUE;
}

namespace platform {

namespace {

FilesInUse& InUse() {
    return Win32State::Current().files;
}

bool IsInUse(const std::string& file) {
    FilesInUse& inUse = InUse();
    std::lock_guard lock(inUse.mutex);
    for (const std::string& path : inUse.paths)
        if (file == path || (file.size() > path.size() && file.compare(0, path.size(), path) == 0 &&
                             file[path.size()] == '-'))
            return true;
    return false;
}

} // namespace

void MarkFileInUse(const std::string& path) {
    FilesInUse& inUse = InUse();
    std::lock_guard lock(inUse.mutex);
    inUse.paths.push_back(path);
}

} // namespace platform

BOOL DeleteFileW(const char16_t* path) {
    const std::optional<std::string> named = PathOf(path);
    if (!named)
        return FALSE;
    const std::string& file = *named;
    if (platform::IsInUse(file))
        return Fail(ERROR_SHARING_VIOLATION);
    const platform::PathAt at = platform::Resolve(file);
    struct stat status;
    if (fstatat(at.Folder(), at.Name(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail(platform::ErrorFromErrno(errno));
    if (S_ISDIR(status.st_mode) || ReadOnly(status))
        return Fail(ERROR_ACCESS_DENIED);
    if (unlinkat(at.Folder(), at.Name(), 0) != 0)
        return Fail(platform::ErrorFromErrno(errno));
    return TRUE;
}

BOOL RemoveDirectoryW(const char16_t* path) {
    const std::optional<std::string> named = PathOf(path);
    if (!named)
        return FALSE;
    const platform::PathAt at = platform::Resolve(*named);
    struct stat status;
    if (fstatat(at.Folder(), at.Name(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail(platform::ErrorFromErrno(errno));
    if (!S_ISDIR(status.st_mode))
        return Fail(ERROR_DIRECTORY);
    if (ReadOnly(status))
        return Fail(ERROR_ACCESS_DENIED);
    if (unlinkat(at.Folder(), at.Name(), AT_REMOVEDIR) != 0)
        return Fail(platform::ErrorFromErrno(errno));
    return TRUE;
}
