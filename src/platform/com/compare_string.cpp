/*
 * Walks both strings in step and decides on the first differing code unit; if the shorter one runs
 * out first, it sorts first. Folding is done unit by unit during the walk, so lengths and inputs
 * stay unchanged.
 */
#include "platform/com/compare_string.h"

#include <string>

namespace {

char16_t FoldWidth(char16_t c) {
    // The full-width block runs parallel to ASCII: U+FF21 gives 0xFF21 - 0xFF01 + 0x21 = 0x41,
    // 'A'.
    if (c >= u'\uFF01' && c <= u'\uFF5E')
        return char16_t(c - 0xFF01 + 0x21);
    if (c == u'\u3000')
        return u' ';
    return c;
}

std::size_t LengthOf(const WCHAR* text, int count) {
    return count < 0 ? std::char_traits<WCHAR>::length(text) : std::size_t(count);
}

} // namespace

int CompareStringW(LCID, DWORD flags, const WCHAR* string1, int count1, const WCHAR* string2, int count2) {
    // 0 lies outside the CSTR_ values, so callers can tell failure from equality.
    if (!string1 || !string2 || (flags & ~NORM_IGNOREWIDTH) != 0)
        return 0;
    const bool ignoreWidth = (flags & NORM_IGNOREWIDTH) != 0;
    const std::size_t length1 = LengthOf(string1, count1);
    const std::size_t length2 = LengthOf(string2, count2);
    for (std::size_t i = 0; i < length1 && i < length2; ++i) {
        char16_t a = ignoreWidth ? FoldWidth(string1[i]) : string1[i];
        char16_t b = ignoreWidth ? FoldWidth(string2[i]) : string2[i];
        if (a != b)
            return a < b ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
    if (length1 == length2)
        return CSTR_EQUAL;
    return length1 < length2 ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}
