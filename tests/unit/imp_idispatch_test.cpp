/*
 * Drives a CImpIDispatch through its COM calls: name lookup, Invoke, type information, interface
 * queries and reference counting. A name beginning with xxy is looked up as dispatch id 12345, and
 * a property get on that id hands back the string Wibble. Tables of labelled cases feed the
 * parameterised tests, while single tests cover short buffers, several names at once and null
 * arguments. Each object lives on its test's stack, which works because Release only counts and
 * does not delete.
 */
#include "browser/imp_idispatch.h"

#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace {

// The label becomes the last part of the test's name, so it must be unique within its table and
// hold only letters, digits and underscores. It serves every case type that has a label member.
template <typename Case> std::string LabelOf(const testing::TestParamInfo<Case>& test) {
    return test.param.label;
}

// {A6EF9860-C720-11D0-9337-00A0C90DCAA9}: the extended dispatch interface, which the object does not offer.
constexpr IID iidDispatchEx = {0xA6EF9860, 0xC720, 0x11D0, {0x93, 0x37, 0x00, 0xA0, 0xC9, 0x0D, 0xCA, 0xA9}};

// The id is what the output holds after the call, for a failed lookup too: a miss must write
// DISPID_UNKNOWN.
struct NameCase {
    const char* label;
    std::u16string name;
    DISPID dispId;
    HRESULT result;
};

class ImpIDispatchNames : public testing::TestWithParam<NameCase> {};

TEST_P(ImpIDispatchNames, ResolvesOnlyNamesBeginningWithTheThreeLettersOfXxyyzz) {
    CImpIDispatch external;
    // A copy, because the parameter is const and the COM signature takes pointers to writable
    // text.
    std::u16string name = GetParam().name;
    LPOLESTR names[] = {name.data()};
    // Neither of the expected ids, so a lookup that wrote nothing would show.
    DISPID dispId = 777;

    EXPECT_EQ(external.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispId), GetParam().result);
    EXPECT_EQ(dispId, GetParam().dispId);
}

// Three letters decide and the rest is ignored, so xxyQQQ matches as xxyyzz does. Full-width
// letters count as their ordinary forms, even mixed with them, but case matters in both widths.
// With xx the third unit is the terminating NUL, so it misses, and a leading space shifts the
// letters out of place.
INSTANTIATE_TEST_SUITE_P(
    Table, ImpIDispatchNames,
    testing::Values(NameCase{"Exact", u"xxyyzz", 12345, S_OK}, NameCase{"Longer", u"xxyyzzabc", 12345, S_OK},
                    NameCase{"ThreeLetters", u"xxy", 12345, S_OK},
                    NameCase{"SameStartOtherTail", u"xxyQQQ", 12345, S_OK},
                    NameCase{"UpperCase", u"XXyyzz", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
                    NameCase{"OneLetterUpper", u"xXy", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
                    NameCase{"ThirdLetterUpper", u"xxYyzz", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
                    NameCase{"FullWidthExact", u"\uFF58\uFF58\uFF59\uFF59\uFF5A\uFF5A", 12345, S_OK},
                    NameCase{"FullWidthThree", u"\uFF58\uFF58\uFF59", 12345, S_OK},
                    NameCase{"MixedWidth", u"x\uFF58y", 12345, S_OK},
                    NameCase{"FullWidthUpper", u"\uFF38\uFF38\uFF59", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
                    NameCase{"TwoLetters", u"xx", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
                    NameCase{"OneLetter", u"x", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
                    NameCase{"Empty", u"", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
                    NameCase{"Other", u"location", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
                    NameCase{"LeadingSpace", u" xxyyzz", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME}),
    LabelOf<NameCase>);

TEST(ImpIDispatch, ShortNameIsNotReadPastItsTerminatingNul) {
    // Exactly "x" and its NUL on the heap: the sanitizer build reports a read of three units regardless.
    CImpIDispatch external;
    // The block is exactly two units long. A short std::u16string keeps its text in a buffer with
    // room to spare, where a read of a third unit would go unnoticed.
    auto buffer = std::make_unique<OLECHAR[]>(2);
    buffer[0] = u'x';
    buffer[1] = u'\0';
    LPOLESTR names[] = {buffer.get()};
    DISPID dispId = 0;

    EXPECT_EQ(external.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispId), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(dispId, DISPID_UNKNOWN);
}

// The miss stands in the middle: the call must carry on to the third name, which begins with xxy
// and still gets 12345, and yet return the error for the whole array.
TEST(ImpIDispatch, SeveralNamesWriteEveryPositionAndReportTheMiss) {
    CImpIDispatch external;
    std::u16string first = u"xxyyzz", second = u"XXyyzz", third = u"xxyz";
    LPOLESTR names[] = {first.data(), second.data(), third.data()};
    DISPID dispIds[] = {0, 0, 0};

    EXPECT_EQ(external.GetIDsOfNames(IID_NULL, names, 3, LOCALE_USER_DEFAULT, dispIds), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(dispIds[0], 12345);
    EXPECT_EQ(dispIds[1], DISPID_UNKNOWN);
    EXPECT_EQ(dispIds[2], 12345);
}

// Here the miss comes last, after a success that must not hide it.
TEST(ImpIDispatch, TwoNamesOfWhichOnlyTheFirstMatches) {
    CImpIDispatch external;
    std::u16string first = u"xxyyzz", second = u"ab";
    LPOLESTR names[] = {first.data(), second.data()};
    DISPID dispIds[] = {0, 0};

    EXPECT_EQ(external.GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, dispIds), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(dispIds[0], 12345);
    EXPECT_EQ(dispIds[1], DISPID_UNKNOWN);
}

// With a count of zero the null array must not be read, nor the output written.
TEST(ImpIDispatch, NoNamesSucceedsAndWritesNothing) {
    CImpIDispatch external;
    DISPID untouched = 42;

    EXPECT_EQ(external.GetIDsOfNames(IID_NULL, nullptr, 0, LOCALE_USER_DEFAULT, &untouched), S_OK);
    EXPECT_EQ(untouched, 42);
}

struct InvokeCase {
    const char* label;
    DISPID dispId;
    WORD flags;
    bool writesWibble;
};

class ImpIDispatchInvoke : public testing::TestWithParam<InvokeCase> {};

TEST_P(ImpIDispatchInvoke, WritesWibbleOnlyForAPropertyGetOfXxyyzz) {
    CImpIDispatch external;
    ScopedVariant result;
    // A marker that Invoke must leave alone when it writes nothing.
    result.Get()->vt = VT_I4;
    result.Get()->lVal = 99;
    // The argument is there to show that passing one does not change the outcome. An integer
    // variant owns no memory, so it needs no clearing.
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = 5;
    DISPPARAMS params{&argument, nullptr, 1, 0};

    EXPECT_EQ(external.Invoke(GetParam().dispId, IID_NULL, LOCALE_USER_DEFAULT, GetParam().flags, &params,
                              result.Get(), nullptr, nullptr),
              S_OK);

    // Every case returns S_OK, even for an unknown id, so the result variant alone tells whether a
    // value was given.
    if (GetParam().writesWibble) {
        ASSERT_EQ(result->vt, VT_BSTR);
        // The length comes from the string's own prefix, so a wrong allocation size would show
        // even if the letters were right.
        EXPECT_EQ(std::u16string_view(result->bstrVal, SysStringLen(result->bstrVal)), u"Wibble");
        // Wibble fills units 0 to 5; unit 6 lies past the counted length and must hold the
        // terminator.
        EXPECT_EQ(result->bstrVal[6], u'\0');
    } else {
        EXPECT_EQ(result->vt, VT_I4);
        EXPECT_EQ(result->lVal, 99);
    }
}

// The property-get flag is tested as a bit: combined with the method flag it still yields the
// value, while a method call alone or either kind of put leaves the marker in place. The id must
// match exactly, so 12346 gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ImpIDispatchInvoke,
    testing::Values(InvokeCase{"PropertyGet", 12345, DISPATCH_PROPERTYGET, true},
                    InvokeCase{"MethodOrPropertyGet", 12345, DISPATCH_METHOD | DISPATCH_PROPERTYGET, true},
                    InvokeCase{"MethodAlone", 12345, DISPATCH_METHOD, false},
                    InvokeCase{"PropertyPut", 12345, DISPATCH_PROPERTYPUT, false},
                    InvokeCase{"PropertyPutRef", 12345, DISPATCH_PROPERTYPUTREF, false},
                    InvokeCase{"OtherDispId", 12346, DISPATCH_PROPERTYGET, false},
                    InvokeCase{"UnknownDispId", DISPID_UNKNOWN, DISPATCH_PROPERTYGET, false},
                    InvokeCase{"ValueDispId", DISPID_VALUE, DISPATCH_PROPERTYGET, false}),
    LabelOf<InvokeCase>);

// A caller may pass null for the result it does not want; the parameters are null here too, so
// neither may be dereferenced.
TEST(ImpIDispatch, InvokeWithoutResultSucceedsWritingNothing) {
    CImpIDispatch external;

    EXPECT_EQ(external.Invoke(12345, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, nullptr, nullptr,
                              nullptr, nullptr),
              S_OK);
}

TEST(ImpIDispatch, EachPropertyGetHandsTheCallerAStringOfItsOwn) {
    CImpIDispatch external;
    // Both results stay alive until the end. Had the first been freed before the second call, the
    // allocator could have returned the same address and the comparison would mean nothing.
    ScopedVariant first, second;

    external.Invoke(12345, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, first.Get(), nullptr, nullptr);
    external.Invoke(12345, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, second.Get(), nullptr, nullptr);

    ASSERT_EQ(first->vt, VT_BSTR);
    ASSERT_EQ(second->vt, VT_BSTR);
    // Whoever receives a BSTR frees it, so a shared string would be freed twice.
    EXPECT_NE(first->bstrVal, second->bstrVal);
}

TEST(ImpIDispatch, TypeInformationIsNotImplementedAndOutputsAreUntouched) {
    CImpIDispatch external;
    UINT count = 7;
    // Never dereferenced: a value other than null, so that a call clearing the output would be
    // noticed.
    auto* marker = reinterpret_cast<ITypeInfo*>(0x1234);
    ITypeInfo* typeInfo = marker;

    EXPECT_EQ(external.GetTypeInfoCount(&count), E_NOTIMPL);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(external.GetTypeInfo(0, LOCALE_USER_DEFAULT, &typeInfo), E_NOTIMPL);
    EXPECT_EQ(typeInfo, marker);
}

struct InterfaceCase {
    const char* label;
    IID iid;
    bool offered;
};

class ImpIDispatchQueryInterface : public testing::TestWithParam<InterfaceCase> {};

TEST_P(ImpIDispatchQueryInterface, OffersItselfForIDispatchAndIUnknownOnly) {
    CImpIDispatch external;
    // Starts as a non-null pointer just past the object, so that a refusal must clear it and a
    // success must replace it.
    void* object = &external + 1;

    HRESULT result = external.QueryInterface(GetParam().iid, &object);

    if (GetParam().offered) {
        EXPECT_EQ(result, S_OK);
        // Compared as the IDispatch pointer, because a void pointer carries no type and callers
        // will cast it straight to that interface.
        EXPECT_EQ(object, static_cast<void*>(static_cast<IDispatch*>(&external)));
        // The count starts at zero, so one means that the query itself took the reference. A
        // refusal must take none.
        EXPECT_EQ(external.ReferenceCount(), 1);
    } else {
        EXPECT_EQ(result, E_NOINTERFACE);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(external.ReferenceCount(), 0);
    }
}

// Interface ids that differ from IID_IDispatch in one byte each catch a comparison that stops early.
constexpr IID iidDispatchLastByte = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x47}};
constexpr IID iidDispatchData3 = {
    0x00020400, 0x0000, 0x0001, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The refused ids include a real interface of browser hosts and the null id, besides the two near
// misses of IDispatch.
INSTANTIATE_TEST_SUITE_P(Table, ImpIDispatchQueryInterface,
                         testing::Values(InterfaceCase{"IDispatch", IID_IDispatch, true},
                                         InterfaceCase{"IUnknown", IID_IUnknown, true},
                                         InterfaceCase{"IDocHostUIHandler", IID_IDocHostUIHandler, false},
                                         InterfaceCase{"IDispatchEx", iidDispatchEx, false},
                                         InterfaceCase{"Null", IID_NULL, false},
                                         InterfaceCase{"DispatchLastByte", iidDispatchLastByte, false},
                                         InterfaceCase{"DispatchData3", iidDispatchData3, false}),
                         LabelOf<InterfaceCase>);

TEST(ImpIDispatch, BothInterfacesAreTheSameObjectAndEachAddsAReference) {
    CImpIDispatch external;
    void* asDispatch = nullptr;
    void* asUnknown = nullptr;

    external.QueryInterface(IID_IDispatch, &asDispatch);
    external.QueryInterface(IID_IUnknown, &asUnknown);

    EXPECT_EQ(asDispatch, asUnknown);
    EXPECT_EQ(external.ReferenceCount(), 2);
    // The two queries brought the count to 2, so this makes 3. The cast goes through IDispatch
    // because that is the pointer the query stored.
    EXPECT_EQ(static_cast<IUnknown*>(static_cast<IDispatch*>(asUnknown))->AddRef(), 3u);
}

// A new object holds no reference, unlike the usual COM object that starts at one, so the first
// AddRef returns 1.
TEST(ImpIDispatch, AddRefAndReleaseReturnTheNewCount) {
    CImpIDispatch external;

    EXPECT_EQ(external.AddRef(), 1u);
    EXPECT_EQ(external.AddRef(), 2u);
    EXPECT_EQ(external.Release(), 1u);
    EXPECT_EQ(external.Release(), 0u);
    EXPECT_EQ(external.ReferenceCount(), 0);
}

TEST(ImpIDispatch, ReleaseFarBelowZeroOnlyCountsAndTheObjectStillAnswers) {
    CImpIDispatch external;

    // The return type is unsigned: after 1000 releases from zero it holds 4294966296, which the
    // cast to LONG below turns back into -1000.
    ULONG last = 0;
    for (int i = 0; i < 1000; ++i)
        last = external.Release();

    EXPECT_EQ(LONG(last), -1000);
    EXPECT_EQ(external.ReferenceCount(), -1000);
    EXPECT_EQ(LONG(external.AddRef()), -999);
    // A full call after the count has gone negative shows that the object's behaviour does not
    // depend on it.
    ScopedVariant result;
    EXPECT_EQ(
        external.Invoke(12345, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, result.Get(), nullptr, nullptr),
        S_OK);
    EXPECT_EQ(result->vt, VT_BSTR);
}

} // namespace
