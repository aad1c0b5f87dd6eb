/*
 * Lists and deletes the web engine's stored data as cache entries for threads other than the
 * user-interface one. A search fetches the whole list once through CallOnUiThread, turns each
 * record into named entries and keeps that snapshot behind the handle, so later steps don't ask
 * the engine again. Deleting reads the kind and the origin back out of the entry's name, so the
 * two prefixes must stay the same for both directions. Failures are reported through SetLastError.
 */
#include "platform/win32/url_cache.h"

#include "platform/model/model.h"
#include "platform/model/ui_calls.h"
#include "platform/model/window_system.h"
#include "platform/support/text.h"
#include "platform/win32/list_search.h"
#include "platform/win32/win32_state.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::u16string_view cookiePrefix = u"Cookie:";
constexpr std::u16string_view otherPrefix = u"Cache:";

// One listed item: its prefixed name and the matching entry type. It owns its text, so a search
// can outlive the engine's records.
struct CacheEntry {
    std::u16string url;
    DWORD type = 0;
};

using UrlCacheSearch = platform::ListSearch<CacheEntry>;

// The entries, or nothing with the last error set when the user-interface thread or the engine failed.
std::optional<std::vector<CacheEntry>> FetchEntries() {
    // Shared with the callback rather than held on this stack: the call can come back unanswered
    // while the callback still exists, and a late write must land in live memory.
    auto records = std::make_shared<std::optional<std::vector<platform::WebDataRecord>>>();
    const bool answered = platform::CallOnUiThread([records](std::function<void()> finish) {
        platform::CurrentDisplay().Web().FetchWebData(
            [records,
             finish = std::move(finish)](std::optional<std::vector<platform::WebDataRecord>> fetched) {
                *records = std::move(fetched);
                // Comes after the records are stored, since finishing lets the waiting thread go
                // on and read them.
                finish();
            });
    });
    if (!answered) {
        SetLastError(ERROR_OPERATION_ABORTED);
        return std::nullopt;
    }
    // Empty here means that the engine failed; an engine with no data gives a present but empty
    // list, which counts as success.
    if (!*records) {
        SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
        return std::nullopt;
    }
    std::vector<CacheEntry> entries;
    // An origin with both kinds of data gives two entries, cookies first; one with neither gives
    // none.
    for (const platform::WebDataRecord& record : **records) {
        const std::u16string origin = platform::Utf8ToUtf16(record.origin);
        if (record.cookies)
            entries.push_back({std::u16string(cookiePrefix) + origin, COOKIE_CACHE_ENTRY});
        if (record.caches)
            entries.push_back({std::u16string(otherPrefix) + origin, NORMAL_CACHE_ENTRY});
    }
    return entries;
}

// The record, the name and its terminator in one block: a name of 12 characters takes (12 + 1) * 2
// = 26 bytes after the record.
DWORD BytesFor(const CacheEntry& entry) {
    return DWORD(sizeof(INTERNET_CACHE_ENTRY_INFOW) + (entry.url.size() + 1) * sizeof(char16_t));
}

// Writes the entry if the buffer is large enough; otherwise says how large it must be.
bool WriteEntry(const CacheEntry& entry, INTERNET_CACHE_ENTRY_INFOW* buffer, DWORD* size) {
    const DWORD needed = BytesFor(entry);
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    auto* info = new (buffer) INTERNET_CACHE_ENTRY_INFOW;
    // The name starts right behind the record, so lpszSourceUrlName points into the caller's
    // buffer and lasts only as long as that does.
    auto* name = reinterpret_cast<char16_t*>(reinterpret_cast<unsigned char*>(buffer) + sizeof(*info));
    std::copy(entry.url.begin(), entry.url.end(), name);
    name[entry.url.size()] = u'\0';
    info->dwStructSize = sizeof(*info);
    info->lpszSourceUrlName = name;
    info->CacheEntryType = entry.type;
    *size = needed;
    return true;
}

} // namespace

HANDLE FindFirstUrlCacheEntryW(const char16_t* pattern, INTERNET_CACHE_ENTRY_INFOW* entry, DWORD* size) {
    if (pattern) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::optional<std::vector<CacheEntry>> entries = FetchEntries();
    if (!entries)
        return nullptr;
    if (entries->empty()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return nullptr;
    }
    // A buffer that is too small ends the call with no search kept, so the retry fetches the list
    // afresh.
    if (!WriteEntry(entries->front(), entry, size))
        return nullptr;
    auto search = std::make_unique<UrlCacheSearch>(std::move(*entries));
    // The first entry has been handed out already; the next call must start at the second.
    search->Advance();
    return search.release();
}

BOOL FindNextUrlCacheEntryW(HANDLE handle, INTERNET_CACHE_ENTRY_INFOW* entry, DWORD* size) {
    UrlCacheSearch* search = UrlCacheSearch::Of(handle);
    if (!search) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!search->Next()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    // The search moves on only after a successful write, so a caller told that its buffer is too
    // small can retry and get the same entry.
    if (!WriteEntry(*search->Next(), entry, size))
        return FALSE;
    search->Advance();
    return TRUE;
}

BOOL FindCloseUrlCache(HANDLE handle) {
    return UrlCacheSearch::Close(handle);
}

BOOL DeleteUrlCacheEntryW(const char16_t* url) {
    // A null name becomes an empty one, which has neither prefix and so fails as not found.
    const std::u16string_view name = url ? url : u"";
    const bool cookies = name.starts_with(cookiePrefix);
    if (!cookies && !name.starts_with(otherPrefix)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Drops the prefix that matched, 7 characters for cookies or 6 for the rest, leaving the
    // origin.
    const std::string origin =
        platform::Utf16ToUtf8(name.substr(cookies ? cookiePrefix.size() : otherPrefix.size()));
    auto removed = std::make_shared<bool>(false);
    const bool answered = platform::CallOnUiThread([origin, cookies, removed](std::function<void()> finish) {
        auto report = [removed, finish = std::move(finish)](bool done) {
            *removed = done;
            finish();
        };
        platform::CurrentDisplay().Web().RemoveWebData(origin, cookies, std::move(report));
    });
    if (!answered) {
        SetLastError(ERROR_OPERATION_ABORTED);
        return FALSE;
    }
    if (!*removed) {
        SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
        return FALSE;
    }
    return TRUE;
}
