// Kernel-object handles (threads, file and cache searches), the last-error value, and an owner that closes a
// handle when it goes.
#pragma once

#include "platform/win_types.h"

#include <cstdint>

// Every kind of handle derives from this record; CloseHandle deletes it.
struct HANDLE__ {
    virtual ~HANDLE__() = default;
};
using HANDLE = HANDLE__*;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t(0));

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;

// The last error is kept per thread, as the calls that set it run on any thread.
DWORD GetLastError();
void SetLastError(DWORD error);

BOOL CloseHandle(HANDLE handle);

namespace platform {

// The maps from errno values to the error numbers above.
DWORD ErrorFromErrno(int error);

// Owns one handle and closes it exactly once.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE owned) : handle(owned) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const { return handle; }
    explicit operator bool() const { return handle && handle != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE owned = handle;
        handle = nullptr;
        return owned;
    }
    void reset(HANDLE owned = nullptr) {
        if (*this)
            CloseHandle(handle);
        handle = owned;
    }

private:
    HANDLE handle = nullptr;
};

} // namespace platform
