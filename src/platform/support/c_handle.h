// One holder for every C handle: a unique_ptr whose deleter is the library's own release function, named
// once where the holder is declared (CHandle<sqlite3, sqlite3_close_v2>).
#pragma once

#include <memory>

namespace platform {

template <auto Release> struct ReleaseWith {
    template <typename T> void operator()(T* handle) const { Release(handle); }
};

template <typename T, auto Release> using CHandle = std::unique_ptr<T, ReleaseWith<Release>>;

} // namespace platform
