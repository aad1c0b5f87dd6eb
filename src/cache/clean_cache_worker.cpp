// The worker's passes: the URL cache's cookie entries, the cookie folder, the other entries, the
// temporary-internet-files folder. Each pass ends after the entry at hand once the dialog asks to cancel.
#include "cache/clean_cache_dlg.h"

#include "platform/win32/files.h"
#include "platform/win32/special_folders.h"
#include "platform/win32/url_cache.h"
#include "platform/win32/win_api.h"

#include <memory>
#include <string_view>

namespace {

// A buffer of exactly the bytes the next entry needs, as the URL cache sizes it.
using EntryBuffer = std::unique_ptr<unsigned char[]>;

INTERNET_CACHE_ENTRY_INFOW* EntryIn(const EntryBuffer& buffer) {
    return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.get());
}

} // namespace

unsigned CleanCacheThread(void* argument) {
    auto* dialog = static_cast<CCleanCacheDlg*>(argument);
    char16_t folder[MAX_PATH];
    dialog->DeleteUrlCacheEntries(true);
    if (SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COOKIES, FALSE))
        dialog->DeleteFolderContents(folder);
    dialog->DeleteUrlCacheEntries(false);
    if (SHGetSpecialFolderPathW(nullptr, folder, CSIDL_INTERNET_CACHE, FALSE))
        dialog->DeleteFolderContents(folder);
    PostMessageW(dialog->workerWindow, WM_CLOSE, 0, 0);
    return 0;
}

void CCleanCacheDlg::DeleteUrlCacheEntries(bool cookieEntries) {
    DWORD size = 0;
    FindFirstUrlCacheEntryW(nullptr, nullptr, &size);
    auto buffer = std::make_unique<unsigned char[]>(size);
    HANDLE search = FindFirstUrlCacheEntryW(nullptr, EntryIn(buffer), &size);
    if (!search)
        return;
    for (;;) {
        const INTERNET_CACHE_ENTRY_INFOW* entry = EntryIn(buffer);
        const bool cookie = (entry->CacheEntryType & COOKIE_CACHE_ENTRY) != 0;
        if (cookie == cookieEntries)
            DeleteUrlCacheEntryW(entry->lpszSourceUrlName);
        size = 0;
        FindNextUrlCacheEntryW(search, nullptr, &size);
        buffer = std::make_unique<unsigned char[]>(size);
        if (cancelRequested)
            break;
        if (!FindNextUrlCacheEntryW(search, EntryIn(buffer), &size))
            break;
    }
    FindCloseUrlCache(search);
}

void CCleanCacheDlg::DeleteFolderContents(const std::u16string& folder) {
    // An empty or relative folder would be searched from the root or from the working folder.
    if (folder.empty() || folder.front() != u'/')
        return;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + u"/*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::u16string_view name = found.cFileName;
        if (name != u"." && name != u".." && name != u"desktop.ini") {
            const std::u16string path = folder + u"/" + std::u16string(name);
            const DWORD attributes = GetFileAttributesW(path.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
                SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
            // A symbolic link is listed without the folder attribute, so it is deleted as the link it is.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteFolderContents(path);
                RemoveDirectoryW(path.c_str());
            } else {
                DeleteFileW(path.c_str());
            }
        }
        if (cancelRequested)
            break;
    } while (FindNextFileW(search, &found));
    FindClose(search);
}
