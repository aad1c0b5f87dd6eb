// PNG images from the program's "PNG" resources, decoded by the image library.
#pragma once

#include "platform/win32/gdiplus.h"
#include "platform/win32/module.h"

// Owns one decoded image, or nothing.
class CGdiPlusPng {
public:
    CGdiPlusPng() = default;
    virtual ~CGdiPlusPng();
    CGdiPlusPng(const CGdiPlusPng&) = delete;
    CGdiPlusPng& operator=(const CGdiPlusPng&) = delete;

    UINT Width() const;
    UINT Height() const;

    Gdiplus::Image* image = nullptr;
};

// An image decoded from a copy of a resource's bytes, which it keeps locked while the image lives.
class CGdiPlusPngResource : public CGdiPlusPng {
public:
    ~CGdiPlusPngResource() override;
    bool LoadFromResource(UINT number, HMODULE module);
    void Clear();

    HGLOBAL buffer = nullptr;
};

// A new image from a "PNG" resource, owned by the caller; null when the resource cannot be read.
Gdiplus::Image* LoadPngImage(HMODULE module, UINT number);
