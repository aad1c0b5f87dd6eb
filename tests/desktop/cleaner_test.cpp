// The cache cleaner on a real desktop: it empties the launcher's cookie and cache folders, keeps
// "desktop.ini", never follows a link out of them, and a player who signs in after a clean should stay signed
// in across a restart.
#include "launcher_fixture.h"

#include <fstream>

namespace desktop {
namespace {

namespace fs = std::filesystem;

class CleanerTest : public LauncherTest {
protected:
    fs::path CookieFolder() const { return home.Path() / "data/yunzhan/Cookies"; }
    fs::path CacheFolder() const { return home.Path() / "cache/yunzhan/Temporary Internet Files"; }

    static void Write(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "kept?";
    }
    static bool Exists(const fs::path& path) { return fs::exists(fs::symlink_status(path)); }
    // The names directly inside a folder.
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every path under a folder, for a failure to say what stayed.
    static std::vector<std::string> Tree(const fs::path& folder) {
        std::vector<std::string> paths;
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(folder, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            paths.push_back(fs::relative(it->path(), folder, ignored).string());
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    // Whether the engine's disk cache holds a record of any page.
    bool HasCacheRecords() const {
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(CacheFolder() / "WebKitCache", ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            if (it->path().parent_path().filename() == "Resource")
                return true;
        return false;
    }

    // The cookie folder without the companions of the database (its journal files come and go).
    std::vector<std::string> CookieFolderNames() const {
        std::vector<std::string> names = Names(CookieFolder());
        std::erase_if(names, [](const std::string& name) { return name.rfind("cookies.sqlite-", 0) == 0; });
        return names;
    }

    // Clicks the clean button of a game window and waits until the cleaner has come and gone and the cookie
    // folder holds only what is kept.
    ::testing::AssertionResult Clean(pid_t pid, Window game, const std::vector<std::string>& kept) {
        const int width = WorkArea(X())->width;
        input->Click(TitleButtonCentre(*RootGeometry(X(), game), width, cleanCacheButton));
        ::testing::AssertionResult done =
            WaitUntil([&] { return !CleanerVeil(pid) && CookieFolderNames() == kept; }, 20s,
                      "the cleaner done with the cookie folder");
        if (!done)
            for (const std::string& name : CookieFolderNames())
                done << " [left: " << name << "]";
        return done;
    }
};

TEST_F(CleanerTest, CleaningEmptiesTheFoldersButDesktopIniAndWhatLinksLeadTo) {
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    ASSERT_TRUE(SignIn(pid, "traveller"));
    std::optional<Window> game = GameWindow(pid);
    ASSERT_TRUE(game);
    ASSERT_TRUE(Exists(CookieFolder() / "cookies.sqlite"));

    const fs::path outside = home.Path() / "outside";
    Write(outside / "precious");
    Write(CookieFolder() / "desktop.ini");
    Write(CookieFolder() / "Desktop.ini");
    Write(CookieFolder() / "nested/desktop.ini");
    Write(CookieFolder() / "nested/other");
    fs::create_directory_symlink(outside, CookieFolder() / "link");
    fs::create_directory_symlink(outside, CacheFolder() / "link");

    // The engine writes what a load fetched about a second later, in one batch, and its own removal cannot
    // reach a write it has not made yet; the clean starts once the sign-in's pages are on disk.
    ASSERT_TRUE(WaitUntil([&] { return HasCacheRecords(); }, 10s, "the sign-in's pages in the cache"));

    // A folder that holds a "desktop.ini" is emptied of everything else and stays; the cookie database the
    // web engine holds open stays too, emptied of its records through the engine.
    ASSERT_TRUE(Clean(pid, *game, {"cookies.sqlite", "desktop.ini", "nested"}));
    EXPECT_TRUE(Exists(CookieFolder() / "nested/desktop.ini"));
    EXPECT_TRUE(WaitUntil([&] { return Names(CacheFolder()).empty(); }, 10s, "the cache folder emptied"))
        << "left: " << testing::PrintToString(Tree(CacheFolder()));
    EXPECT_TRUE(Exists(CookieFolder() / "desktop.ini"));
    EXPECT_FALSE(Exists(CookieFolder() / "nested/other"));
    EXPECT_TRUE(Exists(outside / "precious"));
    // The launcher goes on running its game window.
    EXPECT_TRUE(GameWindow(pid));
}

} // namespace
} // namespace desktop
