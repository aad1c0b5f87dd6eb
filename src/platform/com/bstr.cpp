/*
 * Each string is one heap block: length prefix, characters, closing NUL. Callers get a pointer
 * past the prefix, so a string must be released with SysFreeString, which steps back to the
 * block's start.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The byte length sits in front of the characters, so the length needs no scan and text may hold NULs.
using LengthPrefix = std::uint32_t;

LengthPrefix* PrefixOf(BSTR text) {
    return reinterpret_cast<LengthPrefix*>(text) - 1;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* source, UINT length) {
    // Keeps the whole block's size within 32 bits: the largest length let through, 2147483644,
    // needs 4294967294 bytes.
    if (length > (std::numeric_limits<LengthPrefix>::max() - sizeof(LengthPrefix)) / sizeof(OLECHAR) - 1)
        return nullptr;
    const std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
    auto* block = static_cast<LengthPrefix*>(std::malloc(sizeof(LengthPrefix) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    *block = LengthPrefix(bytes);
    auto* text = reinterpret_cast<OLECHAR*>(block + 1);
    if (source)
        std::memcpy(text, source, bytes);
    else
        std::memset(text, 0, bytes);
    // The prefix does not count this NUL: three characters store 6 but take 4 + 6 + 2 = 12 bytes.
    text[length] = u'\0';
    return text;
}

BSTR SysAllocString(const OLECHAR* source) {
    if (!source)
        return nullptr;
    return SysAllocStringLen(source, UINT(std::char_traits<OLECHAR>::length(source)));
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(PrefixOf(text));
}

UINT SysStringLen(BSTR text) {
    return text ? UINT(*PrefixOf(text) / sizeof(OLECHAR)) : 0;
}
