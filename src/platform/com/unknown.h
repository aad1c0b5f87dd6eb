// The root interface of the component model: interface lookup and a reference count.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects are released through Release (or by their owner's own type), never through an interface.
    ~IUnknown() = default;
};
