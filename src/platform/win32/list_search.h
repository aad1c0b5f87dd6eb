// The handle of a search whose results are all taken when it starts (a folder's entries, the web data's
// records): the next call gives the next one, and deleting what was found while it runs cannot disturb it. It
// may hold something open for as long as it lasts (the folder it lists).
#pragma once

#include "platform/win32/kernel_handle.h"

#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

template <typename Entry, typename Held = std::monostate> class ListSearch final : public HANDLE__ {
public:
    explicit ListSearch(std::vector<Entry> found, Held holding = {})
        : entries(std::move(found)), held(std::move(holding)) {}

    // The search the handle stands for; nothing when it is no search of this kind.
    static ListSearch* Of(HANDLE handle) {
        return handle && handle != INVALID_HANDLE_VALUE ? dynamic_cast<ListSearch*>(handle) : nullptr;
    }

    // Ends the search; FALSE with ERROR_INVALID_HANDLE when the handle is no search of this kind.
    static BOOL Close(HANDLE handle) {
        if (!Of(handle)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        return CloseHandle(handle);
    }

    // The entry the next call gives, or nothing when all have been given.
    const Entry* Next() const { return next < entries.size() ? &entries[next] : nullptr; }
    void Advance() { ++next; }

private:
    std::vector<Entry> entries;
    std::size_t next = 0;
    Held held;
};

} // namespace platform
