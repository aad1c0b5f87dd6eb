/*
 * Checks two pairs of text conversions that treat damaged input differently. Between UTF-8 and
 * UTF-16, malformed input becomes U+FFFD and the original is lost, so those tables are checked in
 * one direction only. Between file names and wide strings nothing may be lost: PathToWide turns an
 * invalid byte into the lone low surrogate 0xDC00 plus that byte, and WideToPath turns it back.
 * Other lone surrogates stand for no byte, and WideToPath then returns no value.
 */
#include <gtest/gtest.h>

#include "platform/support/text.h"

#include <optional>

namespace {

using platform::PathToWide;
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;
using platform::WideToPath;

struct TextCase {
    const char* name;
    // In the path tests these are the raw bytes of a file name, which need not be valid UTF-8.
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
    // One U+FFFD is expected for each invalid byte, not for each broken sequence: the truncated
    // "\xE4\xB8" gives two and the encoded surrogate three. A bad lead byte must not swallow what
    // follows, so the z after 0xE4 survives.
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

// Builds a string from bare code units, so that lone surrogates can be written in the tables.
std::u16string Units(std::initializer_list<char16_t> units) {
    return std::u16string(units);
}

TEST(PathTextTest, FileNamesTravelThroughWideStringsAndBackByteForByte) {
    // 0xFF becomes 0xDC00 + 0xFF = 0xDCFF. F0 9F 92 80 is a valid character whose UTF-16 form is
    // D83D DC80, so WideToPath must match a high surrogate with its low half before it takes any
    // low one for an escaped byte; otherwise the first DC80 would turn into a stray 0x80.
    const TextCase cases[] = {
        {"ascii", "a.txt", u"a.txt"},
        {"cjk", "缓存", u"缓存"},
        {"character past U+FFFF", "\xF0\x9D\x84\x9E", u"\U0001D11E"},
        {"invalid lead 0xFF", "a\xFF", Units({u'a', 0xDCFF})},
        {"0xC3 alone before a letter", "\xC3z", Units({0xDCC3, u'z'})},
        {"0xC3 alone at the end", "\xC3", Units({0xDCC3})},
        {"stray continuation", "\x80", Units({0xDC80})},
        {"overlong slash", "\xC0\xAF", Units({0xDCC0, 0xDCAF})},
        {"encoded surrogate", "\xED\xA0\x80", Units({0xDCED, 0xDCA0, 0xDC80})},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", Units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"truncated four-byte form", "\xF0\x9F\x92", Units({0xDCF0, 0xDC9F, 0xDC92})},
        // The pair's low half lies in the escaped range; the byte after it is escaped on its own.
        {"pair then stray byte", "\xF0\x9F\x92\x80\x80", Units({0xD83D, 0xDC80, 0xDC80})},
        {"valid cjk beside invalid bytes", "\xFF缓\xC3存", Units({0xDCFF, u'缓', 0xDCC3, u'存'})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathToWide(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(WideToPath(c.utf16), std::optional<std::string>(c.utf8)) << c.name;
    }
}

TEST(PathTextTest, EveryOneAndTwoByteNameComesBackUnchanged) {
    // Covers 256 names of one byte and 65,536 of two, so each lead byte meets each possible
    // follower. The strings are built with an explicit length or list, which keeps a zero byte as
    // part of the name.
    for (int first = 0; first < 256; ++first) {
        const std::string one(1, char(first));
        ASSERT_EQ(WideToPath(PathToWide(one)), one) << first;
        for (int second = 0; second < 256; ++second) {
            const std::string two{char(first), char(second)};
            ASSERT_EQ(WideToPath(PathToWide(two)), two) << first << " " << second;
        }
    }
}

TEST(PathTextTest, WidePathsWithOtherLoneSurrogatesNameNoFile) {
    // Only bytes 0x80 to 0xFF can be invalid, so the escapes run from 0xDC80 to 0xDCFF, and 0xDC7F
    // and 0xDD00 lie just outside. Accepting 0xDC41 would give the letter A a second wide
    // spelling.
    const struct {
        const char* name;
        std::u16string wide;
    } cases[] = {
        {"lone high", Units({u'a', 0xD800, u'b'})},       {"high at the end", Units({u'a', 0xD83D})},
        {"low below the escaped bytes", Units({0xDC7F})}, {"escaped ascii byte", Units({0xDC41})},
        {"low past the escaped bytes", Units({0xDD00})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideToPath(c.wide), std::nullopt) << c.name;
}

} // namespace
