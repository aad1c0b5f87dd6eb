#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

struct TextCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

TEST(TextTest, ConvertsBothWaysExactly) {
    const TextCase cases[] = {
        {"ascii", "Static", u"Static"},
        {"empty", "", u""},
        {"two-byte", "\xC2\xA9 \xC3\xA9", u"\u00A9 \u00E9"},
        {"cjk with full-width comma", "缓存清理中，请稍后...", u"缓存清理中，请稍后..."},
        {"surrogate pair", "\xF0\x9D\x84\x9E!", u"\U0001D11E!"},
        {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.name;
    }
}

TEST(TextTest, MalformedUtf8BecomesReplacementCharacters) {
    const TextCase cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"truncated at end", "a\xE4\xB8", u"a\uFFFD\uFFFD"},
        {"lead without continuation", "\xE4z", u"\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead", "\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
    }
}

TEST(TextTest, LoneSurrogatesBecomeReplacementCharacters) {
    const TextCase cases[] = {
        {"high between letters", std::string("a\xEF\xBF\xBD") + "b",
         std::u16string(u"a") + char16_t(0xD800) + u"b"},
        {"lone low", "\xEF\xBF\xBD", std::u16string(1, char16_t(0xDC00))},
        {"high without its low", "\xEF\xBF\xBD", std::u16string(1, char16_t(0xD83D))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.name;
    }
}

} // namespace
