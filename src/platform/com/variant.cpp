/*
 * Prepares and empties VARIANTs; the type tag alone decides what is released, so it must match the
 * union member in use.
 */
#include "platform/com/variant.h"

void VariantInit(VARIANT* value) {
    // Overwrites the tag without releasing anything, so use it only on a value that owns nothing.
    value->vt = VT_EMPTY;
    value->wReserved1 = 0;
    value->wReserved2 = 0;
    value->wReserved3 = 0;
}

HRESULT VariantClear(VARIANT* value) {
    if (!value)
        return E_INVALIDARG;
    if (!(value->vt & VT_BYREF)) {
        switch (value->vt) {
        case VT_BSTR:
            SysFreeString(value->bstrVal);
            break;
        case VT_DISPATCH:
            if (value->pdispVal)
                value->pdispVal->Release();
            break;
        case VT_UNKNOWN:
            if (value->punkVal)
                value->punkVal->Release();
            break;
        default:
            break;
        }
    }
    // With the tag reset, clearing the value again releases nothing twice.
    value->vt = VT_EMPTY;
    value->storage = 0;
    return S_OK;
}
