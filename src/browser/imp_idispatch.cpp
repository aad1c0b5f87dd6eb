/*
 * Implements a scripting object with one readable property. A script's name is first turned into
 * an id by GetIDsOfNames, and Invoke then answers that id with a fixed string. References are
 * counted, but the application owns the object and deletes it.
 */
#include "browser/imp_idispatch.h"

#include "platform/com/compare_string.h"
#include "platform/com/variant.h"

namespace {

constexpr OLECHAR propertyName[] = u"xxyyzz";
// Only this many characters are compared, so "xxy" and "xxyabc" both match.
constexpr int matchedLength = 3;

// The name's length up to the matched length, reading nothing after its terminating NUL.
int MatchedPrefixLength(const OLECHAR* name) {
    int length = 0;
    // A null name gives 0, which the caller pairs with an empty string, so it matches nothing.
    while (name && length < matchedLength && name[length] != u'\0')
        ++length;
    return length;
}

} // namespace

HRESULT CImpIDispatch::QueryInterface(REFIID riid, void** ppvObject) {
    *ppvObject = nullptr;
    if (riid == IID_IDispatch || riid == IID_IUnknown) {
        *ppvObject = this;
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG CImpIDispatch::AddRef() {
    return ULONG(++refCount);
}

ULONG CImpIDispatch::Release() {
    // Reaching zero deletes nothing; CLoginApp does that at shutdown.
    return ULONG(--refCount);
}

HRESULT CImpIDispatch::GetTypeInfoCount(UINT*) {
    return E_NOTIMPL;
}

HRESULT CImpIDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return E_NOTIMPL;
}

HRESULT CImpIDispatch::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) {
    HRESULT result = S_OK;
    for (UINT i = 0; i < cNames; ++i) {
        const OLECHAR* name = rgszNames[i];
        if (CompareStringW(lcid, NORM_IGNOREWIDTH, propertyName, matchedLength, name ? name : u"",
                           MatchedPrefixLength(name)) == CSTR_EQUAL) {
            rgDispId[i] = xxyyzzDispId;
        } else {
            // The loop goes on after an unknown name, so every id is filled in, while one miss
            // fails the whole call.
            rgDispId[i] = DISPID_UNKNOWN;
            result = DISP_E_UNKNOWNNAME;
        }
    }
    return result;
}

HRESULT CImpIDispatch::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS*,
                              VARIANT* pVarResult, EXCEPINFO*, UINT*) {
    if (dispIdMember == xxyyzzDispId && (wFlags & DISPATCH_PROPERTYGET) && pVarResult) {
        // The caller receives ownership of this string with the VARIANT.
        BSTR value = SysAllocString(u"Wibble");
        VariantInit(pVarResult);
        pVarResult->vt = VT_BSTR;
        pVarResult->bstrVal = value;
    }
    return S_OK;
}
