#include "platform/com/com_ptr.h"
#include "platform/com/compare_string.h"
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The label becomes part of the test's name, so it must be unique within its table and hold only
// letters, digits and underscores.
template <typename Case> std::string LabelOf(const testing::TestParamInfo<Case>& test) {
    return test.param.label;
}

struct CompareCase {
    const char* label;
    DWORD flags;
    const char16_t* first;
    // Counted in UTF-16 units; -1 means that the text runs up to its terminating nul.
    int firstCount;
    const char16_t* second;
    int secondCount;
    // One of the CSTR values, or 0 where the call must fail; none of the CSTR values is 0.
    int expected;
};

class CompareStringWTable : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareStringWTable, ComparesWithWidthFoldingOnlyWhenAsked) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, c.flags, c.first, c.firstCount, c.second, c.secondCount),
              c.expected);
}

// Folding takes U+FF01 to U+FF5E down by 0xFEE0, so U+FF21 becomes "A", which sorts before "a".
// U+FF5F lies just past the block: folded by the same step it would equal 0x7F, so that row
// expects a difference. The ideographic space U+3000 is outside the block too, yet folds to a
// plain space.
INSTANTIATE_TEST_SUITE_P(
    Table, CompareStringWTable,
    testing::Values(
        CompareCase{"Equal", 0, u"abc", 3, u"abc", 3, CSTR_EQUAL},
        CompareCase{"Less", 0, u"abc", 3, u"abd", 3, CSTR_LESS_THAN},
        CompareCase{"Greater", 0, u"abd", 3, u"abc", 3, CSTR_GREATER_THAN},
        CompareCase{"PrefixIsLess", 0, u"ab", 2, u"abc", 3, CSTR_LESS_THAN},
        CompareCase{"LongerIsGreater", 0, u"abc", 3, u"ab", 2, CSTR_GREATER_THAN},
        CompareCase{"CountsLimitTheComparison", 0, u"abcX", 3, u"abcY", 3, CSTR_EQUAL},
        CompareCase{"NulTerminatedBoth", 0, u"abc", -1, u"abc", -1, CSTR_EQUAL},
        CompareCase{"NulTerminatedAgainstCount", 0, u"abc", -1, u"abcdef", 3, CSTR_EQUAL},
        CompareCase{"NulTerminatedShorter", 0, u"ab", -1, u"abc", 3, CSTR_LESS_THAN},
        CompareCase{"EmptyEqual", 0, u"", 0, u"x", 0, CSTR_EQUAL},
        CompareCase{"CaseMatters", NORM_IGNOREWIDTH, u"abc", 3, u"ABC", 3, CSTR_GREATER_THAN},
        CompareCase{"FullWidthDiffersWithoutFlag", 0, u"\uFF41bc", 3, u"abc", 3, CSTR_GREATER_THAN},
        CompareCase{"FullWidthFoldsWithFlag", NORM_IGNOREWIDTH, u"\uFF41\uFF42\uFF43", 3, u"abc", 3,
                    CSTR_EQUAL},
        CompareCase{"FoldingOnEitherSide", NORM_IGNOREWIDTH, u"abc", 3, u"a\uFF42c", 3, CSTR_EQUAL},
        CompareCase{"FirstFullWidthForm", NORM_IGNOREWIDTH, u"\uFF01", 1, u"!", 1, CSTR_EQUAL},
        CompareCase{"LastFullWidthForm", NORM_IGNOREWIDTH, u"\uFF5E", 1, u"~", 1, CSTR_EQUAL},
        CompareCase{"BeyondTheFullWidthBlock", NORM_IGNOREWIDTH, u"\uFF5F", 1, u"\x7F", 1, CSTR_GREATER_THAN},
        CompareCase{"IdeographicSpace", NORM_IGNOREWIDTH, u"a\u3000b", 3, u"a b", 3, CSTR_EQUAL},
        CompareCase{"FoldedOrderIsAscii", NORM_IGNOREWIDTH, u"\uFF41", 1, u"b", 1, CSTR_LESS_THAN},
        CompareCase{"FullWidthUpperStaysUpper", NORM_IGNOREWIDTH, u"\uFF21", 1, u"a", 1, CSTR_LESS_THAN},
        CompareCase{"UnsupportedFlagFails", 0x1, u"abc", 3, u"abc", 3, 0},
        CompareCase{"NullStringFails", 0, nullptr, 0, u"abc", 3, 0}),
    LabelOf<CompareCase>);

TEST(Bstr, KeepsItsLengthAndItsTerminatingNul) {
    UniqueBstr text(SysAllocString(u"Wibble"));

    ASSERT_NE(text.Get(), nullptr);
    EXPECT_EQ(SysStringLen(text.Get()), 6u);
    // The length of 6 leaves out the nul, which still has to be there for code that reads the text
    // as a C string.
    EXPECT_EQ(text.Get()[6], u'\0');
    EXPECT_EQ(text.View(), u"Wibble");
}

TEST(Bstr, LengthCountsEmbeddedNuls) {
    // The length is passed explicitly, as a copy made up to the first nul would hold only "a".
    UniqueBstr text(SysAllocStringLen(u"a\0b", 3));

    EXPECT_EQ(SysStringLen(text.Get()), 3u);
    EXPECT_EQ(text.View(), std::u16string_view(u"a\0b", 3));
}

TEST(Bstr, NullSourceGivesNullAndNullHasLengthZero) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(UniqueBstr().View(), u"");
}

// Counts the references it is given back, to see what VariantClear and ComPtr release.
class CountingObject : public IDispatch {
public:
    // COM asks that the result be set to null when the interface is refused.
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++count); }
    ULONG Release() override { return ULONG(--count); }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // Starts at 1, the reference its creator holds; each test decides whether to hand that one
    // over.
    int count = 1;
};

TEST(Variant, ClearReleasesAnObjectAndEmptiesTheValue) {
    CountingObject object;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    // No AddRef here: the variant takes over the object's only reference, so clearing it brings
    // the count from 1 to 0.
    value.pdispVal = &object;

    EXPECT_EQ(VariantClear(&value), S_OK);

    EXPECT_EQ(object.count, 0);
    EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST(Variant, ClearLeavesWhatAByReferenceValuePointsTo) {
    CountingObject object;
    // The variant points at this pointer and not at the object, so the reference stays with the
    // test and the count stays 1.
    IDispatch* held = &object;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BYREF | VT_DISPATCH;
    value.ppdispVal = &held;

    VariantClear(&value);

    EXPECT_EQ(object.count, 1);
    EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST(Variant, ScopedVariantClearsWhenItGoes) {
    CountingObject object;
    {
        ScopedVariant value;
        value.Get()->vt = VT_UNKNOWN;
        value.Get()->punkVal = &object;
    }
    EXPECT_EQ(object.count, 0);
}

// The count goes 1, 2 for the first holder, 3 for the copy, and stays 3 for the move, which hands
// a reference on. At the end of the block both remaining holders release, back to 1.
TEST(ComPtr, HoldsOneReferenceOfItsOwnAndGivesItBack) {
    CountingObject object;
    {
        ComPtr<IDispatch> first(&object);
        EXPECT_EQ(object.count, 2);
        ComPtr<IDispatch> copy = first;
        EXPECT_EQ(object.count, 3);
        ComPtr<IDispatch> moved = std::move(copy);
        EXPECT_EQ(object.count, 3);
        EXPECT_FALSE(copy); // NOLINT(bugprone-use-after-move): the moved-from holder is what is checked
    }
    EXPECT_EQ(object.count, 1);
    {
        // Adopt takes over the existing reference without adding one, so its release is the last
        // and leaves 0.
        ComPtr<IDispatch> adopted = ComPtr<IDispatch>::Adopt(&object);
        EXPECT_EQ(object.count, 1);
    }
    EXPECT_EQ(object.count, 0);
}

} // namespace
