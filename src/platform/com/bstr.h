// Automation strings: UTF-16 text with its byte length stored just before the first character.
#pragma once

#include "platform/contract/win_types.h"

#include <string_view>

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;

// Null for a null source, or when memory runs out.
BSTR SysAllocString(const OLECHAR* source);
BSTR SysAllocStringLen(const OLECHAR* source, UINT length);
void SysFreeString(BSTR text);
// Characters, not bytes; 0 for a null string.
UINT SysStringLen(BSTR text);

// Owns one BSTR and frees it when it goes.
class UniqueBstr {
public:
    UniqueBstr() = default;
    explicit UniqueBstr(BSTR adopted) : text(adopted) {}
    UniqueBstr(const UniqueBstr&) = delete;
    UniqueBstr& operator=(const UniqueBstr&) = delete;
    UniqueBstr(UniqueBstr&& other) noexcept : text(other.Detach()) {}
    UniqueBstr& operator=(UniqueBstr&& other) noexcept {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }
    ~UniqueBstr() { SysFreeString(text); }

    BSTR Get() const { return text; }
    BSTR Detach() {
        BSTR released = text;
        text = nullptr;
        return released;
    }
    void Reset(BSTR adopted = nullptr) {
        SysFreeString(text);
        text = adopted;
    }
    std::u16string_view View() const { return {text ? text : u"", SysStringLen(text)}; }

private:
    BSTR text = nullptr;
};
