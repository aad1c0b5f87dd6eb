// The URL cache: the web engine's stored data, one cookie entry ("Cookie:" and the origin) for each origin
// with cookies and one other entry ("Cache:" and the origin) for each origin with other data. The engine
// lives on the user-interface thread, so these calls ask it there and wait: they are for other threads only.
#pragma once

#include "platform/win32/kernel_handle.h"

inline constexpr DWORD NORMAL_CACHE_ENTRY = 0x00000001;
inline constexpr DWORD COOKIE_CACHE_ENTRY = 0x00100000;
// The web engine failed to list or to remove its data.
inline constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;

// An entry is written into the caller's buffer, its name after the record.
struct INTERNET_CACHE_ENTRY_INFOW {
    DWORD dwStructSize = 0;
    char16_t* lpszSourceUrlName = nullptr;
    DWORD CacheEntryType = 0;
};

// With no buffer, or one smaller than *size says, the call fails with ERROR_INSUFFICIENT_BUFFER and sets
// *size to the bytes the entry needs. The search lists the entries as they were when it started; only a null
// pattern (every entry) is understood. Fails with ERROR_NO_MORE_ITEMS when the cache is empty.
HANDLE FindFirstUrlCacheEntryW(const char16_t* pattern, INTERNET_CACHE_ENTRY_INFOW* entry, DWORD* size);
BOOL FindNextUrlCacheEntryW(HANDLE search, INTERNET_CACHE_ENTRY_INFOW* entry, DWORD* size);
BOOL FindCloseUrlCache(HANDLE search);
BOOL DeleteUrlCacheEntryW(const char16_t* url);
