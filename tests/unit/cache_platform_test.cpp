// The platform services the cache cleaner stands on: threads, calls into the user-interface thread, the
// special folders, files and folders by path, and the URL cache over the web engine's stored data.
#include "platform/model/ui_calls.h"
#include "platform/support/text.h"
#include "platform/win32/files.h"
#include "platform/win32/special_folders.h"
#include "platform/win32/thread.h"
#include "platform/win32/url_cache.h"
#include "unit/cache_test_support.h"
#include "unit/headless_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using cachetest::Exists;
using cachetest::MakeFile;
using cachetest::ModeOf;
namespace fs = std::filesystem;

// Goes through UTF-8 decoding, so it suits the plain paths these tests build. The test with names
// that are not UTF-8 converts those names with platform::PathToWide and appends them to a path
// made here.
std::u16string Wide(const fs::path& path) {
    return platform::Utf8ToUtf16(path.string());
}

// A wait on the user-interface thread holds back calls into it, so the platform's call state is there.
class ThreadTest : public HeadlessTest {};

TEST_F(ThreadTest, SuspendedThreadRunsOnlyOnceResumedAndIsWaitedFor) {
    std::atomic<int> runs{0};
    // The lambda captures nothing, so it can be passed as a thread function, and the counter
    // reaches it through the argument pointer. The counter lives in this test's frame, so the
    // thread has to be waited for before the test returns.
    HANDLE thread = _beginthreadex(
        nullptr, 0, [](void* counter) { return unsigned(++*static_cast<std::atomic<int>*>(counter)); }, &runs,
        CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    // A suspended thread cannot end, so the zero-time wait finds it still there.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_EQ(runs, 0);
    // ResumeThread answers with the suspend count from before the call: 1 for a thread created
    // suspended. After the thread has ended, the same call further down answers 0 rather than an
    // error, because the handle stays open until CloseHandle.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ResumeThread(thread), 0u);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST_F(ThreadTest, HandlesOfOtherKindsAreNotThreads) {
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    // Failure is DWORD(-1) here because 0 is a valid earlier suspend count, as the test above
    // shows.
    EXPECT_EQ(ResumeThread(INVALID_HANDLE_VALUE), DWORD(-1));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

class UiCallTest : public HeadlessTest {};

TEST_F(UiCallTest, CallRunsOnTheUserInterfaceThreadAndWaitsForItsLateFinish) {
    const std::thread::id uiThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::function<void()> heldFinish;
    bool answered = false;
    // The finish is given from a later turn of the loop, as the web engine answers.
    cachetest::RunOffUiThread([&] {
        // The call blocks the worker until finish is invoked, while the test's own thread runs the
        // loop inside RunOffUiThread. That is what keeps the captured locals alive until the late
        // answer comes.
        answered = platform::CallOnUiThread([&](std::function<void()> finish) {
            ranOn = std::this_thread::get_id();
            // The idle callback is queued before heldFinish is filled. The order does no harm:
            // both happen in one turn of the loop on this thread, and the callback cannot run
            // until this turn returns, by which time the move below has been made.
            g_idle_add_once([](gpointer held) { (*static_cast<std::function<void()>*>(held))(); },
                            &heldFinish);
            heldFinish = std::move(finish);
        });
    });
    EXPECT_TRUE(answered);
    EXPECT_EQ(ranOn, uiThread);
}

TEST_F(UiCallTest, CallOnTheUserInterfaceThreadItselfFailsAtOnce) {
    // Dispatching makes this thread the user-interface thread. Without it the call below might not
    // be recognised as one that would wait for itself.
    platform::DispatchPending();
    bool started = false;
    EXPECT_FALSE(platform::CallOnUiThread([&](const std::function<void()>& finish) {
        started = true;
        // Finishing at once means that a call which wrongly started would fail the checks instead
        // of blocking the test.
        finish();
    }));
    // Gives a call that was left in the queue its chance to run, so the check on started also
    // covers a late start and not just one during the call.
    platform::DispatchPending();
    EXPECT_FALSE(started);
}

// The user-interface thread waits for a thread that waits for it: the call gives up, the wait ends, and a
// call that never ran is not started afterwards.
TEST_F(UiCallTest, WaitForTheCallingThreadAnswersItsCallAsFailed) {
    platform::DispatchPending();
    // Shared between the worker and this thread. answered begins as true so that the expected
    // false can come only from the call, and posting proves that the worker got as far as making
    // it. The plain members are read after the worker has ended.
    struct Shared {
        std::atomic<bool> posting{false};
        bool answered = true;
        int started = 0;
    } shared;
    HANDLE worker = _beginthreadex(
        nullptr, 0,
        [](void* argument) {
            auto* state = static_cast<Shared*>(argument);
            state->posting = true;
            // The posted call does not invoke its finish, so the worker can be released only by
            // the call being given up. If it did start, the watchdog below would end the hang.
            state->answered =
                platform::CallOnUiThread([state](const std::function<void()>&) { ++state->started; });
            return 0u;
        },
        &shared, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    {
        // The inner block limits the watchdog to the wait: its destructor disarms it as soon as
        // the wait is over, so the rest of the test does not run against the time limit.
        cachetest::Watchdog watchdog(std::chrono::seconds(10), "wait for a thread that waits for the UI");
        EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
    }
    CloseHandle(worker);
    EXPECT_TRUE(shared.posting);
    EXPECT_FALSE(shared.answered);
    platform::DispatchPending();
    EXPECT_EQ(shared.started, 0);
}

// One environment and the two answers it must give. In the three variables nullopt means unset,
// which differs from an empty string; in cookies and cache nullopt means that the lookup must
// fail.
struct FolderCase {
    const char* name;
    std::optional<std::string> home;
    std::optional<std::string> dataHome;
    std::optional<std::string> cacheHome;
    std::optional<std::string> cookies;
    std::optional<std::string> cache;
};

TEST(SpecialFolderTest, FoldersFollowTheXdgRules) {
    // At 301 characters the home alone exceeds MAX_PATH, which is 260, so both lookups must fail
    // rather than return a path cut short.
    const std::string tooLong = "/" + std::string(300, 'x');
    // An empty variable counts as not absolute: with dataHome "d" and cacheHome "" both answers
    // are built from HOME. A trailing separator is not doubled, so "/d/" gives
    // "/d/yunzhan/Cookies". The two folders are resolved separately, cookies under the data home
    // and the cache under the cache home, and HOME is not needed when both XDG folders are
    // absolute.
    const FolderCase cases[] = {
        {"home only", "/home/p", std::nullopt, std::nullopt, "/home/p/.local/share/yunzhan/Cookies",
         "/home/p/.cache/yunzhan/Temporary Internet Files"},
        {"home with trailing separator", "/home/p/", std::nullopt, std::nullopt,
         "/home/p/.local/share/yunzhan/Cookies", "/home/p/.cache/yunzhan/Temporary Internet Files"},
        {"root home", "/", std::nullopt, std::nullopt, "/.local/share/yunzhan/Cookies",
         "/.cache/yunzhan/Temporary Internet Files"},
        {"absolute XDG folders win", "/home/p", "/d/", "/c", "/d/yunzhan/Cookies",
         "/c/yunzhan/Temporary Internet Files"},
        {"relative XDG folders are ignored", "/home/p", "d", "", "/home/p/.local/share/yunzhan/Cookies",
         "/home/p/.cache/yunzhan/Temporary Internet Files"},
        {"no home", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"relative home", "home/p", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"no home, absolute XDG folders", std::nullopt, "/d", "/c", "/d/yunzhan/Cookies",
         "/c/yunzhan/Temporary Internet Files"},
        {"longer than the shell's buffer", tooLong, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"a home whose name is not UTF-8", "/home/\xFFp", std::nullopt, std::nullopt,
         "/home/\xFFp/.local/share/yunzhan/Cookies", "/home/\xFFp/.cache/yunzhan/Temporary Internet Files"},
    };
    for (const FolderCase& test : cases) {
        SCOPED_TRACE(test.name);
        // All three variables are set or removed for each case, so values from the surrounding
        // session cannot leak in. The old values come back at the end of each pass.
        cachetest::ScopedEnvironment home("HOME", test.home);
        cachetest::ScopedEnvironment data("XDG_DATA_HOME", test.dataHome);
        cachetest::ScopedEnvironment cache("XDG_CACHE_HOME", test.cacheHome);
        for (auto [csidl, expected] :
             {std::pair{CSIDL_COOKIES, test.cookies}, {CSIDL_INTERNET_CACHE, test.cache}}) {
            // The initial text matches no expected path, so a call that reports success without
            // writing the buffer fails the comparison below.
            char16_t buffer[MAX_PATH] = u"untouched";
            const BOOL found = SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE);
            EXPECT_EQ(found != FALSE, expected.has_value()) << csidl;
            if (found && expected) {
                // The comparison is made on path bytes after converting back, so the home holding
                // the byte 0xFF must survive the trip through window text unchanged.
                EXPECT_EQ(platform::WideToPath(buffer), *expected);
            }
        }
    }
}

TEST(SpecialFolderTest, OtherFoldersAndCreationAreRefused) {
    // With a usable home the cookies folder could be found, so the refusals below come from the
    // arguments: another folder number, a request to create the folder, and a null buffer.
    cachetest::ScopedEnvironment home("HOME", "/home/p");
    char16_t buffer[MAX_PATH] = {};
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, buffer, 0x1A, FALSE));
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_COOKIES, TRUE));
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, nullptr, CSIDL_COOKIES, FALSE));
}

class FilesTest : public ::testing::Test {
protected:
    headlesstest::HeadlessDesktop desktop; // keeps the files in use
    // Declared after desktop and therefore destroyed before it: the files are removed while the
    // desktop still exists.
    cachetest::TemporaryFolder temp;
    fs::path Path(const char* name) const { return temp.root / name; }
};

TEST_F(FilesTest, SearchListsDotsFirstThenNamesAndLinksAsLinks) {
    // Made before "a" on purpose: the expected order a, b then cannot be the order of creation.
    MakeFile(Path("box/b"));
    MakeFile(Path("box/a"));
    fs::create_directory(Path("box/sub"));
    // A symbolic link merely stores a path, so it can be made before its target. The target is
    // then created as a real folder, which makes the check meaningful: the listing must report a
    // link and not the folder behind it.
    fs::create_directory_symlink(Path("outside"), Path("box/link"));
    fs::create_directory(Path("outside"));

    struct Listed {
        std::u16string name;
        DWORD attributes;
        bool operator==(const Listed&) const = default;
    };
    std::vector<Listed> listed;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((Wide(Path("box")) + u"/*.*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // FindFirstFileW has already filled in the first entry, so it is recorded before the search
    // moves on. The error must be read straight after the loop, before FindClose has a chance to
    // change it.
    do
        listed.push_back({found.cFileName, found.dwFileAttributes});
    while (FindNextFileW(search, &found));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));

    // The link carries no directory flag. A caller that sorts entries by that flag therefore
    // treats it as something to delete, not as a folder to enter.
    const std::vector<Listed> expected = {
        {u".", FILE_ATTRIBUTE_DIRECTORY},        {u"..", FILE_ATTRIBUTE_DIRECTORY},
        {u"a", FILE_ATTRIBUTE_NORMAL},           {u"b", FILE_ATTRIBUTE_NORMAL},
        {u"link", FILE_ATTRIBUTE_REPARSE_POINT}, {u"sub", FILE_ATTRIBUTE_DIRECTORY},
    };
    EXPECT_EQ(listed, expected);
}

TEST_F(FilesTest, SearchRefusesLinksMissingFoldersAndOtherPatterns) {
    // The folder behind the link exists and has a file in it, so the link case fails for being a
    // link, and the "*.txt" case fails for its pattern, not because the folder is missing.
    fs::create_directory(Path("real"));
    MakeFile(Path("real/file"));
    fs::create_directory_symlink(Path("real"), Path("link"));
    struct Case {
        const char* name;
        std::u16string pattern;
    } cases[] = {
        {"a folder that is a link", Wide(Path("link")) + u"/*.*"},
        {"a missing folder", Wide(Path("missing")) + u"/*.*"},
        {"a file", Wide(Path("real/file")) + u"/*.*"},
        {"a pattern that is not every entry", Wide(Path("real")) + u"/*.txt"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WIN32_FIND_DATAW found;
        EXPECT_EQ(FindFirstFileW(test.pattern.c_str(), &found), INVALID_HANDLE_VALUE);
    }
}

TEST_F(FilesTest, AttributesMapWritePermissionToReadOnly) {
    MakeFile(Path("plain"), "x", 0644);
    MakeFile(Path("locked"), "x", 0444);
    fs::create_directory(Path("folder"));
    fs::create_directory(Path("lockedFolder"));
    ::chmod(Path("lockedFolder").c_str(), 0555);
    // The target is read-only so that a lookup which followed the link would show itself: it would
    // report the read-only flag, whereas the link must answer with the reparse point flag alone.
    MakeFile(Path("lockedTarget"), "x", 0444);
    fs::create_symlink(Path("lockedTarget"), Path("link"));
    struct Case {
        const char* name;
        DWORD attributes;
    } cases[] = {
        {"plain", FILE_ATTRIBUTE_NORMAL},
        {"locked", FILE_ATTRIBUTE_READONLY},
        {"folder", FILE_ATTRIBUTE_DIRECTORY},
        {"lockedFolder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY},
        {"link", FILE_ATTRIBUTE_REPARSE_POINT},
        {"missing", INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& test : cases)
        EXPECT_EQ(GetFileAttributesW(Wide(Path(test.name)).c_str()), test.attributes) << test.name;
}

TEST_F(FilesTest, ReadOnlyIsSetAndClearedButNeverThroughALink) {
    // The group's write bit shows that the round trip is not exact. Setting read-only clears every
    // write bit, 0664 to 0444; clearing it gives back the owner's bit alone, 0444 to 0644.
    MakeFile(Path("file"), "x", 0664);
    ASSERT_TRUE(SetFileAttributesW(Wide(Path("file")).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ModeOf(Path("file")), 0444u);
    ASSERT_TRUE(SetFileAttributesW(Wide(Path("file")).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(ModeOf(Path("file")), 0644u);

    // Had the call followed the link, this mode would have become 0644.
    MakeFile(Path("target"), "x", 0444);
    fs::create_symlink(Path("target"), Path("link"));
    EXPECT_FALSE(SetFileAttributesW(Wide(Path("link")).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(ModeOf(Path("target")), 0444u);
}

TEST_F(FilesTest, AFileInUseAndItsCompanionsAreNotDeletedButItsNamesakesAre) {
    // The mark is made by path before the file exists, and it still holds once the loop creates
    // the file.
    platform::MarkFileInUse(Path("cookies.sqlite").string());
    struct Case {
        const char* name;
        bool deleted;
    };
    // The names ending in -wal and -shm are the files SQLite keeps beside a database. The last two
    // names rule out simple prefix matching in either direction: "cookies.sqlite2" begins with the
    // marked name, and the marked name begins with "cookies".
    const Case cases[] = {
        {"cookies.sqlite", false},
        {"cookies.sqlite-wal", false},
        {"cookies.sqlite-shm", false},
        {"cookies.sqlite2", true},
        {"cookies", true},
    };
    for (const Case& c : cases) {
        MakeFile(Path(c.name));
        // Clears the error left by the previous refusal, which would otherwise satisfy the check
        // for this file as well.
        SetLastError(0);
        EXPECT_EQ(DeleteFileW(Wide(Path(c.name)).c_str()) != FALSE, c.deleted) << c.name;
        EXPECT_EQ(Exists(Path(c.name)), !c.deleted) << c.name;
        if (!c.deleted) {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << c.name;
        }
    }
}

// The same answers whether the folder is being searched (the calls then go through the open folder) or not.
TEST_F(FilesTest, DeletionRefusesReadOnlyEntriesAndRemovesLinksNotTargets) {
    for (const bool searched : {false, true}) {
        SCOPED_TRACE(searched ? "while a search lists the folder" : "with no search");
        // Each round gets its own folder, because the cases remove entries that the next round
        // needs again.
        const fs::path root = Path(searched ? "searched" : "plain");
        MakeFile(root / "writable");
        MakeFile(root / "locked", "x", 0444);
        fs::create_directory(root / "emptyFolder");
        fs::create_directory(root / "lockedFolder");
        ::chmod((root / "lockedFolder").c_str(), 0555);
        MakeFile(root / "fullFolder/inside");
        MakeFile(Path("outside/kept"));
        fs::create_directory_symlink(Path("outside"), root / "folderLink");
        // A second link is needed because the cases delete the first one. It then shows that
        // RemoveDirectoryW refuses a link to a folder, which DeleteFileW removes.
        fs::create_directory_symlink(Path("outside"), root / "folderLink2");
        WIN32_FIND_DATAW found;
        // The round without a search uses nullptr, which passes the check below and skips
        // FindClose at the end. INVALID_HANDLE_VALUE is left to mean that a search failed to open.
        HANDLE search = searched ? FindFirstFileW((Wide(root) + u"/*.*").c_str(), &found) : nullptr;
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        // The order of the cases matters for emptyFolder: DeleteFileW must refuse it first, as it
        // is a folder, and RemoveDirectoryW then removes it. lockedFolder is empty too, so what
        // stops its removal is its read-only mode, while fullFolder is stopped by its content.
        struct Case {
            const char* name;
            bool folder; // RemoveDirectoryW rather than DeleteFileW
            bool deleted;
        } cases[] = {
            {"writable", false, true},   {"locked", false, false},     {"emptyFolder", false, false},
            {"folderLink", false, true}, {"emptyFolder", true, true},  {"lockedFolder", true, false},
            {"fullFolder", true, false}, {"folderLink2", true, false}, {"missing", false, false},
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            const std::u16string path = Wide(root / test.name);
            const BOOL result = test.folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
            EXPECT_EQ(result != FALSE, test.deleted);
            // "missing" is the one name that is not deleted and yet does not exist afterwards, so
            // it is excluded by name.
            EXPECT_EQ(Exists(root / test.name), !test.deleted && std::string(test.name) != "missing");
        }
        EXPECT_TRUE(Exists(Path("outside/kept")));
        if (search) {
            EXPECT_TRUE(FindClose(search));
        }
    }
}

// A folder swapped for a link while it is being emptied: the calls on its entries, and the search of a folder
// in it, stay in the folder that was listed and never reach what the link leads to.
TEST_F(FilesTest, AFolderSwappedForALinkWhileSearchedLeadsNoCallOutsideIt) {
    MakeFile(Path("box/file"));
    MakeFile(Path("box/locked"), "x", 0444);
    MakeFile(Path("box/sub/inner"));
    // This tree repeats the names and modes of box. A call that resolved its path through the link
    // would therefore succeed here and go unnoticed until the checks at the end.
    MakeFile(Path("precious/file"));
    MakeFile(Path("precious/locked"), "x", 0444);
    MakeFile(Path("precious/sub/inner"));
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((Wide(Path("box")) + u"/*.*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The open search stays with the folder when it is renamed. From here on the text "box" leads
    // to precious, while the search still holds the folder now called listed.
    fs::rename(Path("box"), Path("listed"));
    fs::create_directory_symlink(Path("precious"), Path("box"));

    const std::u16string box = Wide(Path("box"));
    // Clearing read-only has to come first, since DeleteFileW refuses a read-only file. Both calls
    // must act on the same file, the one in the listed folder.
    EXPECT_TRUE(SetFileAttributesW((box + u"/locked").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW((box + u"/locked").c_str()));
    EXPECT_TRUE(DeleteFileW((box + u"/file").c_str()));
    // Opened while the outer search is still active, so that "sub" is found inside the listed
    // folder. This search in turn keeps the deletion of "inner" in the right place.
    HANDLE inner = FindFirstFileW((box + u"/sub/*.*").c_str(), &found);
    ASSERT_NE(inner, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(DeleteFileW((box + u"/sub/inner").c_str()));
    EXPECT_TRUE(FindClose(inner));
    EXPECT_TRUE(RemoveDirectoryW((box + u"/sub").c_str()));
    EXPECT_TRUE(FindClose(search));

    EXPECT_FALSE(Exists(Path("listed/file")));
    EXPECT_FALSE(Exists(Path("listed/locked")));
    EXPECT_FALSE(Exists(Path("listed/sub")));
    EXPECT_TRUE(Exists(Path("precious/file")));
    EXPECT_EQ(ModeOf(Path("precious/locked")) & 0777, 0444u);
    EXPECT_TRUE(Exists(Path("precious/sub/inner")));
}

TEST_F(FilesTest, NamesThatAreNotUtf8AreListedAndDeletedByTheirOwnBytes) {
    // 0xFF and 0xFE alone would both read as U+FFFD in window text: only the lossless form tells them apart.
    const std::vector<std::string> files = {"\xFF",         "\xFE", "\xC3",   "\xC0\xAF",
                                            "\xED\xA0\x80", "缓存", "a\xFF缓"};
    // The first two bytes of a three-byte UTF-8 sequence, so the folder's own name is not valid
    // text either. The file inside it is a lone continuation byte, which puts two such names into
    // one path.
    const std::string folderName = "\xE4\xB8";
    const fs::path box = Path("box");
    for (const std::string& name : files)
        MakeFile(box / name);
    MakeFile(box / folderName / "\x80");

    std::vector<std::pair<std::u16string, DWORD>> listed;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((Wide(box) + u"/*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do
        listed.emplace_back(found.cFileName, found.dwFileAttributes);
    while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::string& name : files)
        EXPECT_NE(std::find(listed.begin(), listed.end(),
                            std::pair(platform::PathToWide(name), FILE_ATTRIBUTE_NORMAL)),
                  listed.end())
            << testing::PrintToString(name);
    EXPECT_NE(std::find(listed.begin(), listed.end(),
                        std::pair(platform::PathToWide(folderName), FILE_ATTRIBUTE_DIRECTORY)),
              listed.end());

    // Each entry is reached again by the name the listing gave, as the cleaner builds its paths.
    for (const auto& [name, attributes] : listed) {
        // The listing includes the folder itself and its parent, and the loop must not try to
        // delete those.
        if (name == u"." || name == u"..")
            continue;
        const std::u16string path = Wide(box) + u"/" + name;
        EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << platform::Utf16ToUtf8(name);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The file inside has to go first, because RemoveDirectoryW refuses a folder that is
            // not empty.
            EXPECT_TRUE(DeleteFileW((path + u"/" + platform::PathToWide("\x80")).c_str()));
            EXPECT_TRUE(RemoveDirectoryW(path.c_str()));
        } else {
            EXPECT_TRUE(DeleteFileW(path.c_str())) << platform::Utf16ToUtf8(name);
        }
    }
    // Had two names been turned into the same window text, one of the files could not have been
    // reached and would still be here.
    EXPECT_TRUE(fs::is_empty(box));
}

TEST_F(FilesTest, APathWithALoneSurrogateThatIsNoEscapedByteNamesNoFile) {
    MakeFile(Path("file"));
    // Everything before the surrogate names a real file. If the conversion dropped the stray unit,
    // DeleteFileW would remove that file, which the last check would reveal.
    const std::u16string path = Wide(Path("file")) + char16_t(0xD800);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    WIN32_FIND_DATAW found;
    EXPECT_EQ(FindFirstFileW((path + u"/*").c_str(), &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_TRUE(Exists(Path("file")));
}

TEST_F(FilesTest, AFolderTheCallerCannotReadAndSearchKeepsItsModeWhenReadOnlyIsCleared) {
    const fs::path own = cachetest::MakeUnprivilegedFolder(temp.root, "own");
    // An empty path means that the folder could not be handed to the unprivileged user, and the
    // modes below would then not be tested as intended.
    ASSERT_FALSE(own.empty());
    struct Case {
        const char* name;
        bool folder;
        mode_t mode;
        bool changed;
        mode_t after;
    };
    // For a folder the owner needs both read and search rights before the change is made: 0500
    // gains the write bit and becomes 0700, while 0100 and 0400 are refused and keep their modes.
    // A file needs neither, so 0000 becomes 0200.
    static constexpr Case cases[] = {
        {"no rights", true, 0000, false, 0000},
        {"search only", true, 0100, false, 0100},
        {"read only", true, 0400, false, 0400},
        {"read and search", true, 0500, true, 0700},
        {"a file without rights", false, 0000, true, 0200},
    };
    // The checks run in the child, as the owner who is not root; it reports each mismatch itself.
    const int status = cachetest::RunUnprivileged([&] {
        // A failed googletest check in a forked child would be recorded in the child's memory and
        // lost with it, so the result travels back as the return value and the exit status.
        bool passed = true;
        for (const Case& test : cases) {
            const fs::path path = own / test.name;
            if (test.folder)
                ::mkdir(path.c_str(), 0700);
            else
                MakeFile(path, "x", 0600);
            ::chmod(path.c_str(), test.mode);
            SetLastError(0);
            const bool changed = SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL) != FALSE;
            // Read before ModeOf and the printing, so that nothing in between can replace the
            // error of the call under test.
            const DWORD error = GetLastError();
            const mode_t after = ModeOf(path);
            if (changed != test.changed || after != test.after ||
                (!changed && error != ERROR_ACCESS_DENIED)) {
                std::fprintf(stderr, "%s: changed %d, mode %o, error %u\n", test.name, changed,
                             unsigned(after), unsigned(error));
                passed = false;
            }
        }
        return passed;
    });
    EXPECT_EQ(status, 0);
}

class UrlCacheTest : public HeadlessTest {
protected:
    struct Entry {
        std::u16string url;
        DWORD type;
        bool operator==(const Entry&) const = default;
    };

    // Asks for a first entry that cannot be had, off the user-interface thread: the search must be refused
    // with no size asked for; returns the error it gave.
    DWORD FirstEntryRefusal() {
        // Starts as a value other than null, so the null checked below must have come from the
        // call. This search reports failure with null, unlike FindFirstFileW, which uses
        // INVALID_HANDLE_VALUE.
        HANDLE search = INVALID_HANDLE_VALUE;
        DWORD error = 0;
        DWORD size = 0;
        cachetest::RunOffUiThread([&] {
            search = FindFirstUrlCacheEntryW(nullptr, nullptr, &size);
            // The last error belongs to the thread that made the call, so it has to be read on the
            // worker and carried out in a variable.
            error = GetLastError();
        });
        EXPECT_EQ(search, nullptr);
        EXPECT_EQ(size, 0u);
        return error;
    }

    // Lists the cache off the user-interface thread with exactly sized buffers, as the cleaner does.
    std::vector<Entry> List() {
        std::vector<Entry> entries;
        cachetest::RunOffUiThread([&] {
            // A call without a buffer is expected to fail with ERROR_INSUFFICIENT_BUFFER and to
            // put the needed size here. Any other outcome, such as an empty cache, leaves the list
            // empty.
            DWORD size = 0;
            if (FindFirstUrlCacheEntryW(nullptr, nullptr, &size) ||
                GetLastError() != ERROR_INSUFFICIENT_BUFFER)
                return;
            auto buffer = std::make_unique<unsigned char[]>(size);
            auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.get());
            HANDLE search = FindFirstUrlCacheEntryW(nullptr, entry, &size);
            if (!search)
                return;
            do {
                // The address is copied into the entry at once, because the text it points to lies
                // in a buffer that is replaced before the next entry is read.
                entries.push_back({entry->lpszSourceUrlName, entry->CacheEntryType});
                // Asking for the size does not move the search on: the call in the loop condition
                // then fetches that same entry into a buffer of exactly that size. An error other
                // than a short buffer ends the list, and the handle is closed on either way out of
                // the loop.
                size = 0;
                if (FindNextUrlCacheEntryW(search, nullptr, &size) ||
                    GetLastError() != ERROR_INSUFFICIENT_BUFFER)
                    break;
                buffer = std::make_unique<unsigned char[]>(size);
                entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.get());
            } while (FindNextUrlCacheEntryW(search, entry, &size));
            FindCloseUrlCache(search);
        });
        return entries;
    }
};

TEST_F(UrlCacheTest, RecordsBecomeCookieEntriesAndOtherEntriesInOrder) {
    // The two flags of a record stand for cookies and caches. alpha.test has both and gives two
    // entries, cookies first; the other two give one each, which makes four.
    display.webData = {{"alpha.test", true, true}, {"beta.test", false, true}, {"gamma.test", true, false}};
    const std::vector<Entry> expected = {
        {u"Cookie:alpha.test", COOKIE_CACHE_ENTRY},
        {u"Cache:alpha.test", NORMAL_CACHE_ENTRY},
        {u"Cache:beta.test", NORMAL_CACHE_ENTRY},
        {u"Cookie:gamma.test", COOKIE_CACHE_ENTRY},
    };
    EXPECT_EQ(List(), expected);
}

TEST_F(UrlCacheTest, BufferOneByteShortIsRefusedWithTheSizeNeeded) {
    display.webData = {{"alpha.test", true, false}};
    DWORD needed = 0;
    DWORD shortSize = 0;
    HANDLE shortSearch = INVALID_HANDLE_VALUE;
    DWORD shortError = 0;
    cachetest::RunOffUiThread([&] {
        FindFirstUrlCacheEntryW(nullptr, nullptr, &needed);
        auto buffer = std::make_unique<unsigned char[]>(needed);
        // The memory itself is large enough and only the stated size is short, so the refusal must
        // rest on the size passed in.
        shortSize = needed - 1;
        shortSearch = FindFirstUrlCacheEntryW(
            nullptr, reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.get()), &shortSize);
        shortError = GetLastError();
    });
    // The size covers the structure and the address with its terminator: "Cookie:alpha.test" is 17
    // characters, so 18 units of two bytes add 36 bytes. The refused call must report the same
    // number, so that a caller can retry with it.
    EXPECT_EQ(needed, sizeof(INTERNET_CACHE_ENTRY_INFOW) + sizeof(u"Cookie:alpha.test"));
    EXPECT_EQ(shortSearch, nullptr);
    EXPECT_EQ(shortError, ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(shortSize, needed);
}

// Each search call takes only its own kind of handle, and refusing another kind leaves that search as it was.
TEST_F(UrlCacheTest, SearchCallsRefuseHandlesOfTheOtherKind) {
    display.webData = {{"alpha.test", true, true}};
    cachetest::TemporaryFolder temp;
    MakeFile(temp.root / "only");
    WIN32_FIND_DATAW found;
    HANDLE files = FindFirstFileW((Wide(temp.root) + u"/*").c_str(), &found);
    ASSERT_NE(files, INVALID_HANDLE_VALUE);
    HANDLE cache = nullptr;
    cachetest::RunOffUiThread([&] {
        DWORD size = 0;
        FindFirstUrlCacheEntryW(nullptr, nullptr, &size);
        auto buffer = std::make_unique<unsigned char[]>(size);
        cache = FindFirstUrlCacheEntryW(nullptr, reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.get()),
                                        &size);
    });
    ASSERT_NE(cache, nullptr);

    struct Call {
        const char* name;
        std::function<BOOL(HANDLE)> call;
        std::vector<HANDLE> refused;
    };
    // Both null and INVALID_HANDLE_VALUE are tried on each call, since the two kinds of search use
    // different values for failure and a caller may pass on either. The last handle is a live
    // search of the other kind.
    const std::vector<Call> calls = {
        {"FindNextFileW",
         [&](HANDLE h) { return FindNextFileW(h, &found); },
         {nullptr, INVALID_HANDLE_VALUE, cache}},
        {"FindClose", FindClose, {nullptr, INVALID_HANDLE_VALUE, cache}},
        {"FindNextUrlCacheEntryW",
         [](HANDLE h) {
             DWORD size = 0;
             return FindNextUrlCacheEntryW(h, nullptr, &size);
         },
         {nullptr, INVALID_HANDLE_VALUE, files}},
        {"FindCloseUrlCache", FindCloseUrlCache, {nullptr, INVALID_HANDLE_VALUE, files}},
    };
    for (const Call& call : calls) {
        for (HANDLE handle : call.refused) {
            SetLastError(ERROR_SUCCESS);
            EXPECT_FALSE(call.call(handle)) << call.name;
            EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << call.name;
        }
    }

    // Both searches go on from where they were: "." and ".." then "only"; the one cache entry after the
    // first.
    std::vector<std::u16string> names = {found.cFileName};
    while (FindNextFileW(files, &found))
        names.push_back(found.cFileName);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_EQ(names, (std::vector<std::u16string>{u".", u"..", u"only"}));
    DWORD size = 0;
    cachetest::RunOffUiThread([&] { FindNextUrlCacheEntryW(cache, nullptr, &size); });
    // Asking for the next size shows where the cache search stands. It must be the second entry:
    // "Cache:alpha.test" with its terminator is 17 units, or 34 bytes, against 36 for the cookie
    // entry.
    EXPECT_EQ(size, sizeof(INTERNET_CACHE_ENTRY_INFOW) + sizeof(u"Cache:alpha.test"));
    EXPECT_TRUE(FindClose(files));
    EXPECT_TRUE(FindCloseUrlCache(cache));
}

TEST_F(UrlCacheTest, EmptyCacheHasNoFirstEntry) {
    EXPECT_EQ(FirstEntryRefusal(), ERROR_NO_MORE_ITEMS);
}

TEST_F(UrlCacheTest, DeletingAnEntryRemovesThatKindOfDataOfItsOrigin) {
    // beta.test has cookies but no cached data, yet deleting its cache entry is expected to
    // succeed. The last address names a known host but has neither prefix, so it is refused and
    // adds nothing to the removals.
    display.webData = {{"alpha.test", true, true}, {"beta.test", true, false}};
    struct Case {
        const char16_t* url;
        bool deleted;
    } cases[] = {{u"Cookie:alpha.test", true}, {u"Cache:beta.test", true}, {u"http://alpha.test/", false}};
    std::vector<bool> results;
    cachetest::RunOffUiThread([&] {
        for (const Case& test : cases)
            results.push_back(DeleteUrlCacheEntryW(test.url) != FALSE);
    });
    // The loop below indexes cases by position in results, so it must stop here if the lengths
    // differ.
    ASSERT_EQ(results.size(), std::size(cases));
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], cases[i].deleted) << platform::Utf16ToUtf8(cases[i].url);
    // The flag is true for a removal of cookies and false for one of cached data.
    const std::vector<std::pair<std::string, bool>> removals = {{"alpha.test", true}, {"beta.test", false}};
    EXPECT_EQ(display.webDataRemovals, removals);
    // A removal clears one kind of data and leaves the record in place, so both records remain and
    // alpha.test keeps its caches.
    ASSERT_EQ(display.webData.size(), 2u);
    EXPECT_FALSE(display.webData[0].cookies);
    EXPECT_TRUE(display.webData[0].caches);
}

TEST_F(UrlCacheTest, AFetchTheEngineFailedIsAFailureNotAnEmptyCache) {
    display.webData = {{"alpha.test", true, true}};
    display.webDataFetchFails = true;
    EXPECT_EQ(FirstEntryRefusal(), ERROR_INTERNET_INTERNAL_ERROR);

    display.webDataFetchFails = false;
    // The same record now gives its two entries, which shows that the failed fetch was not
    // remembered as an empty cache.
    EXPECT_EQ(List().size(), 2u);
}

TEST_F(UrlCacheTest, ARemovalTheEngineFailedIsAFailureAndTheEntryStays) {
    display.webData = {{"alpha.test", true, true}};
    display.webDataRemovalFails = true;
    // Starts as TRUE so that the expected failure has to be written by the call.
    BOOL deleted = TRUE;
    DWORD error = 0;
    cachetest::RunOffUiThread([&] {
        deleted = DeleteUrlCacheEntryW(u"Cookie:alpha.test");
        error = GetLastError();
    });
    EXPECT_FALSE(deleted);
    EXPECT_EQ(error, ERROR_INTERNET_INTERNAL_ERROR);
    EXPECT_TRUE(display.webDataRemovals.empty());
    const std::vector<Entry> unchanged = {{u"Cookie:alpha.test", COOKIE_CACHE_ENTRY},
                                          {u"Cache:alpha.test", NORMAL_CACHE_ENTRY}};
    // Removals work again before the listing, and both entries are still there: the failed removal
    // neither dropped the cookie entry nor touched the cached data beside it.
    display.webDataRemovalFails = false;
    EXPECT_EQ(List(), unchanged);
}

} // namespace
