// The cleaner's deletion passes on a temporary folder and the headless web store: what is deleted and what is
// kept, links that lead outside, folders that must not be searched, cancelling, and the URL-cache passes.
#include "cache/clean_cache_dlg.h"
#include "platform/support/text.h"
#include "unit/cache_test_support.h"
#include "unit/headless_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using cachetest::Exists;
using cachetest::MakeFile;
namespace fs = std::filesystem;

// The cleaner takes its folder as UTF-16 text, while the tests build their paths from bytes.
std::u16string Wide(const fs::path& path) {
    return platform::Utf8ToUtf16(path.string());
}

// Works on the real file system under a temporary root. No dialog is opened: the pass is called
// straight on the object, so it has finished by the time the call returns.
class FolderContentsTest : public ::testing::Test {
protected:
    // Takes names with slashes too, so one string can reach several levels down.
    fs::path Path(const std::string& name) const { return temp.root / name; }

    headlesstest::HeadlessDesktop desktop; // keeps the files in use
    cachetest::TemporaryFolder temp;
    CCleanCacheDlg dialog;
};

// Builds one tree holding each kind of entry, runs the pass once, then compares what is left with
// a table.
TEST_F(FolderContentsTest, EverythingGoesButDesktopIniAndWhatLinksLeadTo) {
    const fs::path folder = Path("Cookies");
    MakeFile(folder / "plain.txt");
    MakeFile(folder / ".hidden");
    // The third argument is the content and the fourth the mode: a file without write permission
    // has to go as well.
    MakeFile(folder / "locked.txt", "x", 0444);
    // On a case-sensitive file system these three spellings are three separate files, and only the
    // all-lowercase one is kept.
    MakeFile(folder / "desktop.ini");
    MakeFile(folder / "Desktop.ini");
    MakeFile(folder / "DESKTOP.INI");
    // A folder that still holds a kept file cannot be removed, so sub and sub/deeper survive,
    // while noIni, which has no such file, goes entirely.
    MakeFile(folder / "sub/desktop.ini");
    MakeFile(folder / "sub/x");
    MakeFile(folder / "sub/deeper/desktop.ini");
    MakeFile(folder / "sub/deeper/y", "x", 0444);
    MakeFile(folder / "noIni/z");
    // The file is made before the folder loses its write permission, as nothing could be created
    // in it afterwards by an ordinary user.
    MakeFile(folder / "lockedFolder/f", "x", 0444);
    ::chmod((folder / "lockedFolder").c_str(), 0555);
    // Making a file and removing it again leaves an empty folder behind.
    MakeFile(folder / "lockedEmpty/.keep");
    fs::remove(folder / "lockedEmpty/.keep");
    ::chmod((folder / "lockedEmpty").c_str(), 0555);
    MakeFile(Path("outside/precious"));
    MakeFile(Path("outside/inner/also"));
    MakeFile(Path("outsideFile"));
    // Links to folders stand both at the top and one level down, so a pass that followed either
    // would empty the outside folder.
    fs::create_directory_symlink(Path("outside"), folder / "folderLink");
    fs::create_directory_symlink(Path("outside"), folder / "sub/innerLink");
    fs::create_symlink(Path("outsideFile"), folder / "fileLink");
    fs::create_symlink(Path("nowhere"), folder / "danglingLink");

    dialog.DeleteFolderContents(Wide(folder));

    // Paths are relative to the temporary root, so the table can also name what lies outside the
    // cleaned folder.
    struct Case {
        const char* path;
        bool kept;
    } cases[] = {
        {"Cookies", true},
        {"Cookies/plain.txt", false},
        {"Cookies/.hidden", false},
        {"Cookies/locked.txt", false},
        {"Cookies/desktop.ini", true},
        {"Cookies/Desktop.ini", false},
        {"Cookies/DESKTOP.INI", false},
        {"Cookies/sub", true},
        {"Cookies/sub/desktop.ini", true},
        {"Cookies/sub/x", false},
        {"Cookies/sub/deeper", true},
        {"Cookies/sub/deeper/desktop.ini", true},
        {"Cookies/sub/deeper/y", false},
        {"Cookies/noIni", false},
        {"Cookies/lockedFolder", false},
        {"Cookies/lockedEmpty", false},
        {"Cookies/folderLink", false},
        {"Cookies/sub/innerLink", false},
        {"Cookies/fileLink", false},
        {"Cookies/danglingLink", false},
        {"outside/precious", true},
        {"outside/inner/also", true},
        {"outsideFile", true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Exists(Path(test.path)), test.kept) << test.path;
    // Changing a mode follows links, so making fileLink writable before deleting it would show up
    // here as another mode on its target.
    EXPECT_EQ(cachetest::ModeOf(Path("outsideFile")), 0644u);
}

// Each of these folder texts must make the pass end without touching a file, and the files sit
// where a wrong search would find them.
TEST_F(FolderContentsTest, FoldersThatMustNotBeSearchedDeleteNothing) {
    MakeFile(Path("work/rel/file"));
    MakeFile(Path("work/file"));
    MakeFile(Path("target/file"));
    fs::create_directory_symlink(Path("target"), Path("linkedFolder"));
    const fs::path previous = fs::current_path();
    // From here "rel" and "." name folders that do exist and hold files; otherwise the relative
    // cases would pass without proving anything.
    fs::current_path(Path("work"));
    struct Case {
        const char* name;
        std::u16string folder;
    } cases[] = {
        {"empty", u""},
        {"relative", u"rel"},
        {"current folder", u"."},
        {"missing", Wide(Path("missing"))},
        {"a link to a folder", Wide(Path("linkedFolder"))},
    };
    for (const Case& test : cases)
        dialog.DeleteFolderContents(test.folder);
    // The current folder belongs to the whole process, so it is put back before later tests run.
    fs::current_path(previous);
    for (const char* kept : {"work/rel/file", "work/file", "target/file", "linkedFolder"})
        EXPECT_TRUE(Exists(Path(kept))) << kept;
}

// File names on disk are plain bytes, but the pass is given UTF-16. A name that cannot be
// converted and converted back exactly would lead to no file, and that file would stay.
TEST_F(FolderContentsTest, NamesThatAreNotUtf8GoLikeAnyOther) {
    const fs::path folder = Path("Cookies");
    for (const char* name : {"\xFF", "\xFE", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "缓存"})
        MakeFile(folder / name);
    // One multi-byte sequence is split between a folder and the file in it, so neither name is
    // valid alone. The file is also read-only, so the way to it has to hold for every step of its
    // deletion.
    MakeFile(folder / "\xE4\xB8" / "\x80", "x", 0444);
    MakeFile(folder / "desktop.ini");

    dialog.DeleteFolderContents(Wide(folder));

    // The whole folder is listed instead of asking for each name, which would also reveal a file
    // left under a changed name.
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"desktop.ini"});
}

// Permission checks do not stop the superuser, so this runs without privileges; a mode of 0000
// would otherwise shut nobody out.
TEST_F(FolderContentsTest, AFolderThePlayerCannotEnterKeepsItsModeAndTheRestGoes) {
    const fs::path folder = cachetest::MakeUnprivilegedFolder(temp.root, "Cookies");
    ASSERT_FALSE(folder.empty());
    const int status = cachetest::RunUnprivileged([&] {
        // The files are made inside the unprivileged run, so that they belong to the user who then
        // changes their modes and deletes them.
        MakeFile(folder / "shut/inside");
        MakeFile(folder / "plain");
        ::chmod((folder / "shut").c_str(), 0000);
        dialog.DeleteFolderContents(Wide(folder));
        const mode_t mode = cachetest::ModeOf(folder / "shut");
        const bool plainLeft = Exists(folder / "plain");
        // The status alone would not tell which of the two conditions failed, so both values are
        // printed.
        if (mode != 0000 || plainLeft)
            std::fprintf(stderr, "shut folder mode %o, plain file left %d\n", unsigned(mode), plainLeft);
        return mode == 0000 && !plainLeft;
    });
    EXPECT_EQ(status, 0);
}

// Entries are listed "." and ".." first, then by name; a cancelled pass ends after the first of them.
TEST_F(FolderContentsTest, CancelledPassEndsAfterTheEntryAtHand) {
    for (const char* name : {"a", "b", "c"})
        MakeFile(Path("folder") / name);
    // Raised before the pass starts: the entry at hand is then ".", which deletes nothing, and a,
    // b and c all stay.
    dialog.cancelRequested = true;
    dialog.DeleteFolderContents(Wide(Path("folder")));
    for (const char* name : {"a", "b", "c"})
        EXPECT_TRUE(Exists(Path("folder") / name)) << name;
    // The same folder is emptied once the flag is down, which shows that the flag alone kept the
    // files.
    dialog.cancelRequested = false;
    dialog.DeleteFolderContents(Wide(Path("folder")));
    for (const char* name : {"a", "b", "c"})
        EXPECT_FALSE(Exists(Path("folder") / name)) << name;
}

class UrlCachePassTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Each entry gives its origin, whether it has cookies and whether it has other data.
        // a.test has both, so it must turn up in both passes.
        display.webData = {{"a.test", true, true},
                           {"b.test", true, false},
                           {"c.test", false, true},
                           {"d.test", true, false}};
    }
    // The pass waits for answers that are given on the user-interface thread, so running it on
    // that thread would leave it waiting for itself.
    void Pass(bool cookieEntries) {
        cachetest::RunOffUiThread([&] { dialog.DeleteUrlCacheEntries(cookieEntries); });
    }
    using Removals = std::vector<std::pair<std::string, bool>>;

    CCleanCacheDlg dialog;
};

TEST_F(UrlCachePassTest, EachPassDeletesItsKindOnly) {
    Pass(true);
    EXPECT_EQ(display.webDataRemovals, (Removals{{"a.test", true}, {"b.test", true}, {"d.test", true}}));
    // Cleared so that the second expectation sees the removals of the second pass alone.
    display.webDataRemovals.clear();
    Pass(false);
    EXPECT_EQ(display.webDataRemovals, (Removals{{"a.test", false}, {"c.test", false}}));
    EXPECT_TRUE(display.webData.empty());
}

TEST_F(UrlCachePassTest, CancelDuringAnEntryEndsThePassAfterIt) {
    // The first two requests list the cache (the size query, then the search); the third removes the first
    // entry. The flag is set before its answer, as the worker runs on once answered.
    int requests = 0;
    display.webDataAnswers = [&](const std::function<void()>& answer) {
        // The third request removes a.test, so b.test and d.test, which also have cookies, are
        // never asked for.
        if (++requests == 3)
            dialog.cancelRequested = true;
        answer();
    };
    Pass(true);
    EXPECT_EQ(display.webDataRemovals, (Removals{{"a.test", true}}));
}

TEST_F(UrlCachePassTest, EmptyCacheEndsThePassAtOnce) {
    display.webData.clear();
    int requests = 0;
    display.webDataAnswers = [&](const std::function<void()>& answer) {
        ++requests;
        answer();
    };
    Pass(false);
    // The size query and the first search: nothing is left to remove.
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(display.webDataRemovals.empty());
}

} // namespace
