// The name a download's save dialog suggests, for the names a page or server may send.
#include "platform/gtk/web/download_name.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace platform::x11 {
namespace {

// Appends the part whole each time, so a character of several bytes is never split: 65 times "存"
// is 195 bytes. Zero or fewer times gives an empty string.
std::string Repeat(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

struct Case {
    const char* what;
    std::string suggested;
    std::string expected;
};

TEST(DownloadNameTest, ServerNamesBecomeOneHarmlessNameInTheChosenFolder) {
    // Unwanted bytes are dropped, not replaced, and this comes before leading dots are stripped:
    // "\n.bashrc" becomes ".bashrc" and then "bashrc". An over-long name is cut in front of a
    // short extension, so ".txt" survives. A 101-byte extension counts as part of the name and is
    // cut at the end. The line separator's literal is split in two because "b" would otherwise be
    // read as another hex digit of the escape before it.
    const Case cases[] = {
        {"parent folders", "../../x", "x"},
        {"an absolute path", "/etc/passwd", "passwd"},
        {"backslash folders", "..\\..\\boot.ini", "boot.ini"},
        {"a hidden file", ".bashrc", "bashrc"},
        {"a hidden file after a folder", "a/..profile", "profile"},
        {"empty", "", fallbackDownloadName},
        {"dots only", "...", fallbackDownloadName},
        {"a folder only", "saves/", fallbackDownloadName},
        {"a newline", "a\nb.txt", "ab.txt"},
        {"a newline hiding a dot", "\n.bashrc", "bashrc"},
        {"a carriage return and escape", "re\r\x1b[2Jport.txt", "re[2Jport.txt"},
        {"delete and a C1 control", "x\x7f\xc2\x85y.bin", "xy.bin"},
        {"a line separator",
         "a\xe2\x80\xa8"
         "b",
         "ab"},
        {"invalid UTF-8", "a\xff\xc3.txt", "a.txt"},
        {"an encoded surrogate", "a\xed\xa0\x80z", "az"},
        {"Chinese", "存档 第1卷.zip", "存档 第1卷.zip"},
        {"dots inside stay", "v1.2.3.tar.gz", "v1.2.3.tar.gz"},
        {"300 characters", std::string(300, 'a'), std::string(maxDownloadNameBytes, 'a')},
        {"300 characters and an extension", std::string(300, 'a') + ".txt",
         std::string(maxDownloadNameBytes - 4, 'a') + ".txt"},
        // 196 bytes are left for the name: 65 whole characters of three bytes each.
        {"300 Chinese characters", Repeat("存", 300) + ".zip", Repeat("存", 65) + ".zip"},
        {"a long extension is name", std::string(150, 'a') + "." + std::string(100, 'b'),
         std::string(150, 'a') + "." + std::string(maxDownloadNameBytes - 151, 'b')},
    };
    for (const Case& c : cases) {
        const std::string name = SafeDownloadName(c.suggested);
        EXPECT_EQ(name, c.expected) << c.what;
        // This and the checks below state the general rules apart from the table, so a wrong
        // expected value cannot hide a broken one. Because the length is passed, a zero byte
        // inside the name fails as well.
        EXPECT_TRUE(g_utf8_validate(name.c_str(), gssize(name.size()), nullptr)) << c.what;
        EXPECT_LE(name.size(), maxDownloadNameBytes) << c.what;
        EXPECT_EQ(name.find_first_of("/\\"), std::string::npos) << c.what;
        EXPECT_NE(name.front(), '.') << c.what;
    }
}

} // namespace
} // namespace platform::x11
