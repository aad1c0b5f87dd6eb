// The object page scripts reach as window.external: one read-only property, "xxyyzz", that reads "Wibble".
#pragma once

#include "platform/com/dispatch.h"

class CImpIDispatch final : public IDispatch {
public:
    static constexpr DISPID xxyyzzDispId = 12345;

    CImpIDispatch() = default;
    CImpIDispatch(const CImpIDispatch&) = delete;
    CImpIDispatch& operator=(const CImpIDispatch&) = delete;
    // Not virtual: the application deletes the object by its own type, whatever its count.
    ~CImpIDispatch() = default;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    // Only counts down: the application alone ends the object's life.
    ULONG Release() override;

    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    LONG ReferenceCount() const { return refCount; }

private:
    LONG refCount = 0;
};
