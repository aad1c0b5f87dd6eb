/*
 * Decodes "PNG" resources with GDI+ by copying their bytes into a global memory block and opening
 * a stream over it. CGdiPlusPngResource keeps that block itself, locked, until Clear. LoadPngImage
 * hands the block to the stream instead, so its caller has only the image to delete.
 */
#include "skin/gdiplus_png.h"

#include <cstring>

CGdiPlusPng::~CGdiPlusPng() {
    delete image;
}

UINT CGdiPlusPng::Width() const {
    return image ? image->GetWidth() : 0;
}

UINT CGdiPlusPng::Height() const {
    return image ? image->GetHeight() : 0;
}

// Runs before the base destructor. Clear leaves image null, so the base's delete has nothing left
// to free.
CGdiPlusPngResource::~CGdiPlusPngResource() {
    Clear();
}

void CGdiPlusPngResource::Clear() {
    // The image goes before the block, because GDI+ may read from the stream for as long as the
    // image lives.
    if (image) {
        delete image;
        image = nullptr;
    }
    if (buffer) {
        GlobalUnlock(buffer);
        GlobalFree(buffer);
        buffer = nullptr;
    }
}

bool CGdiPlusPngResource::LoadFromResource(UINT number, HMODULE module) {
    // Emptying the object first means a failed load leaves no image, rather than the previous one.
    Clear();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(int(number)), u"PNG");
    if (!resource)
        return false;
    const DWORD size = SizeofResource(module, resource);
    if (size == 0)
        return false;
    const void* bytes = LockResource(LoadResource(module, resource));
    if (!bytes)
        return false;
    buffer = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!buffer)
        return false;
    void* copy = GlobalLock(buffer);
    if (!copy) {
        GlobalFree(buffer);
        buffer = nullptr;
        return false;
    }
    std::memcpy(copy, bytes, size);
    IStream* stream = nullptr;
    // FALSE keeps the block ours: releasing the stream does not free it, so the failure paths from
    // here on must.
    if (CreateStreamOnHGlobal(buffer, FALSE, &stream) != S_OK) {
        GlobalUnlock(buffer);
        GlobalFree(buffer);
        buffer = nullptr;
        return false;
    }
    image = new Gdiplus::Image(stream);
    stream->Release();
    // The constructor reports a decoding failure through the status; the pointer is not null even
    // then.
    if (image->GetLastStatus() == Gdiplus::Ok)
        return true;
    delete image;
    image = nullptr;
    GlobalUnlock(buffer);
    GlobalFree(buffer);
    buffer = nullptr;
    return false;
}

Gdiplus::Image* LoadPngImage(HMODULE module, UINT number) {
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(int(number)), u"PNG");
    if (!resource)
        return nullptr;
    const DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), LockResource(loaded), size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE makes the last release of the stream free the block. If no stream was created, the
    // block is still ours to free.
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
        GlobalFree(block);
        return nullptr;
    }
    // From here the stream owns the block; the image holds the stream until it is deleted.
    auto* image = new Gdiplus::Image(stream);
    stream->Release();
    return image;
}
