// Movable global memory blocks and a stream over one, the way images are read from resources.
#pragma once

#include "platform/com/unknown.h"
#include "platform/win32/module.h"

#include <cstddef>

inline constexpr UINT GMEM_MOVEABLE = 0x0002;

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);

// A sequential read-only stream over a global block.
class IStream : public IUnknown {
public:
    virtual HRESULT Read(void* buffer, ULONG bytes, ULONG* read) = 0;

protected:
    ~IStream() = default;
};

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream);

namespace platform {

// Blocks alive now: tests check that nothing is left behind.
std::size_t LiveGlobalBlocks();

} // namespace platform
