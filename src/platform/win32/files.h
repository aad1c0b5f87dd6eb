// Files and folders by wide-character path, as the cache cleaner searches and deletes them. Paths on this
// desktop are separated by "/". A symbolic link is an entry of its own: searched, changed and deleted as the
// link, never followed. Names are bytes: those that are not valid UTF-8 travel as platform::PathToWide gives
// them. While a search of the calling thread lists a folder, a path in that folder is found from the folder
// the search opened (platform/win32/open_folders.h): the calls stay in it even if its path comes to name
// something else.
#pragma once

#include "platform/win32/kernel_handle.h"

#include <string>

inline constexpr DWORD MAX_PATH = 260;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes = 0;
    char16_t cFileName[MAX_PATH] = {};
};

// The pattern is a folder followed by "/*.*" or "/*": every entry of the folder, "." and ".." first, the rest
// by name. A folder that is a symbolic link is not searched. The search data tells a folder, a link and a
// file apart, as the folder's listing records them; whether an entry is read-only is for GetFileAttributesW.
HANDLE FindFirstFileW(const char16_t* pattern, WIN32_FIND_DATAW* found);
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found);
BOOL FindClose(HANDLE search);

// Read-only is a missing write permission for the owner; a symbolic link is never read-only.
DWORD GetFileAttributesW(const char16_t* path);
// Only the read-only attribute is changed: it takes every write permission away, or gives the owner's back.
// A folder the caller cannot read and search is refused with ERROR_ACCESS_DENIED and keeps its mode.
BOOL SetFileAttributesW(const char16_t* path, DWORD attributes);
// As on the original system, a read-only file and a read-only folder refuse to be deleted, and so does a file
// in use (ERROR_SHARING_VIOLATION).
BOOL DeleteFileW(const char16_t* path);
BOOL RemoveDirectoryW(const char16_t* path);

inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
// A wide path that stands for no file name (see platform::WideToPath).
inline constexpr DWORD ERROR_INVALID_NAME = 123;

namespace platform {

// A file a running part of the program keeps open, as the web engine keeps its cookie database: it is in use,
// and so are its companions (path + "-wal", "-shm", "-journal"). Its contents are emptied through its owner.
void MarkFileInUse(const std::string& path);

} // namespace platform
