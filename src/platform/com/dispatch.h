// Late-bound calls by name: the interface that page scripts use to reach host objects.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

using DISPID = LONG;
// What GetIDsOfNames stores for a name it does not know.
inline constexpr DISPID DISPID_UNKNOWN = -1;
// The default member, used when a script calls or reads the object itself.
inline constexpr DISPID DISPID_VALUE = 0;

// These are bits and can arrive combined: a script call whose result is used may ask for 0x1 | 0x2
// = 0x3, so test them with &.
inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

// Only declared here, because variant.h includes this header and defines it.
struct VARIANT;
using VARIANTARG = VARIANT;
class ITypeInfo;

// Arguments are stored last to first: for f(a, b), rgvarg[0] is b and rgvarg[1] is a.
struct DISPPARAMS {
    VARIANTARG* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

// Filled in by Invoke when the called member raises an exception; the caller then frees the three
// strings.
struct EXCEPINFO {
    WORD wCode = 0;
    WORD wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    DWORD dwHelpContext = 0;
    void* pvReserved = nullptr;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*) = nullptr;
    HRESULT scode = 0;
};

// A call by name takes two steps: GetIDsOfNames turns the name into a DISPID, and Invoke runs that
// member.
class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                  DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

protected:
    ~IDispatch() = default;
};
