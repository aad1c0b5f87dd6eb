/*
 * Keeps memory blocks in a map of the current Win32State, keyed by a handle that is the address of
 * the block's record, not of its bytes. Callers reach the bytes through GlobalLock, while a stream
 * keeps the handle and looks the block up at every read. Freeing a block removes its entry and its
 * bytes, whatever its lock count.
 */
#include "platform/win32/global_memory.h"

#include "platform/model/model.h"
#include "platform/win32/global_memory_state.h"
#include "platform/win32/win32_state.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace platform {

struct GlobalBlock {
    std::vector<std::uint8_t> bytes;
    int locks = 0;
};

// Defined here, where GlobalBlock is complete, as the map's unique_ptr needs the full type to
// delete a block.
GlobalMemoryState::GlobalMemoryState() = default;

GlobalMemoryState::~GlobalMemoryState() = default;

} // namespace platform

namespace {

using Block = platform::GlobalBlock;

std::map<HGLOBAL, std::unique_ptr<Block>>& Blocks() {
    return platform::Win32State::Current().memory.blocks;
}

Block* Find(HGLOBAL handle) {
    auto found = Blocks().find(handle);
    return found == Blocks().end() ? nullptr : found->second.get();
}

class GlobalStream final : public IStream {
public:
    GlobalStream(HGLOBAL source, bool ownsSource) : block(source), deleteOnRelease(ownsSource) {}

    HRESULT QueryInterface(REFIID, void** object) override {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        ULONG left = --references;
        if (left == 0) {
            if (deleteOnRelease)
                GlobalFree(block);
            delete this;
        }
        return left;
    }
    HRESULT Read(void* buffer, ULONG bytes, ULONG* read) override {
        // A block freed in the meantime is not found and reads as empty, so no stale pointer is
        // used.
        Block* data = Find(block);
        std::size_t available = data ? data->bytes.size() - offset : 0;
        std::size_t count = bytes < available ? bytes : available;
        if (count)
            std::memcpy(buffer, data->bytes.data() + offset, count);
        offset += count;
        if (read)
            *read = ULONG(count);
        // A short read gives S_FALSE: 20000 bytes read in chunks of 16384 give S_OK first, then
        // S_FALSE with 3616.
        return count == bytes ? S_OK : S_FALSE;
    }

private:
    ~GlobalStream() = default;
    HGLOBAL block;
    bool deleteOnRelease;
    std::size_t offset = 0;
    ULONG references = 1;
};

} // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
    auto block = std::make_unique<Block>();
    block->bytes.resize(bytes);
    // Taken before the move below, which leaves the local pointer null.
    HGLOBAL handle = block.get();
    Blocks().emplace(handle, std::move(block));
    return handle;
}

void* GlobalLock(HGLOBAL handle) {
    Block* block = Find(handle);
    if (!block)
        return nullptr;
    ++block->locks;
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    Block* block = Find(handle);
    if (!block || block->locks == 0)
        return FALSE;
    // TRUE means still locked: after two locks the first unlock gives TRUE and the second FALSE.
    return --block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    // Null is success; an unknown handle comes back unchanged.
    return Blocks().erase(handle) ? nullptr : handle;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream) {
    if (!stream)
        return E_POINTER;
    *stream = nullptr;
    if (!Find(block))
        return E_INVALIDARG;
    *stream = new GlobalStream(block, deleteOnRelease != FALSE);
    return S_OK;
}

namespace platform {

std::size_t LiveGlobalBlocks() {
    return Blocks().size();
}

} // namespace platform
