// Automation values: a type tag and a union, as passed to and returned from IDispatch::Invoke.
#pragma once

#include "platform/com/dispatch.h"

using VARTYPE = WORD;
using VARIANT_BOOL = std::int16_t;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_BYREF = 0x4000,
};

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    WORD wReserved1 = 0;
    WORD wReserved2 = 0;
    WORD wReserved3 = 0;
    union {
        LONG lVal;
        std::int16_t iVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        LONG* plVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        void* byref;
        std::uint64_t storage = 0;
    };
};

void VariantInit(VARIANT* value);
// Frees what the value owns (a string, a reference) and leaves it VT_EMPTY; by-reference values own nothing.
HRESULT VariantClear(VARIANT* value);

// A VARIANT that is cleared when it goes, for results handed back by Invoke.
class ScopedVariant {
public:
    ScopedVariant() { VariantInit(&value); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    ~ScopedVariant() { VariantClear(&value); }

    VARIANT* Get() { return &value; }
    const VARIANT& operator*() const { return value; }
    const VARIANT* operator->() const { return &value; }

private:
    VARIANT value;
};
