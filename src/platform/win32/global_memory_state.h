// The global memory blocks handed out and not yet freed.
#pragma once

#include "platform/win32/global_memory.h"

#include <map>
#include <memory>

namespace platform {

struct GlobalBlock;

struct GlobalMemoryState {
    GlobalMemoryState();
    GlobalMemoryState(const GlobalMemoryState&) = delete;
    GlobalMemoryState& operator=(const GlobalMemoryState&) = delete;
    ~GlobalMemoryState();

    std::map<HGLOBAL, std::unique_ptr<GlobalBlock>> blocks;
};

} // namespace platform
