// A cookie database that is not a database, found at start: set aside beside itself, and the player who signs
// in stays signed in across a restart.
#include "launcher_desktop.h"

#include <algorithm>
#include <fstream>

namespace desktop {
namespace {

namespace fs = std::filesystem;

class CookieStoreTest : public ::testing::Test, public LauncherDesktop {
protected:
    // The garbage is there before the launcher first starts.
    void SetUp() override {
        fs::create_directories(CookieFolder());
        std::ofstream(CookieFolder() / "cookies.sqlite", std::ios::binary) << garbage;
        std::string error;
        ASSERT_TRUE(Start(error)) << error;
    }
    void TearDown() override { Stop(); }

    fs::path CookieFolder() const { return home.Path() / "data/yunzhan/Cookies"; }
    std::vector<std::string> CookieFolderNames() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(CookieFolder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::string garbage = std::string(4096, '\x7F') + "half a page written when the power went";
};

TEST_F(CookieStoreTest, AGarbageDatabaseIsSetAsideAndASignInLastsAcrossARestart) {
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    const fs::path aside = CookieFolder() / "cookies.sqlite.corrupt";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(ReadFile(aside), garbage);
    const std::string said = Launcher().Stderr();
    EXPECT_NE(said.find(aside.string()), std::string::npos) << said;

    ASSERT_TRUE(SignIn(pid, "traveller"));
    Process* second = nullptr;
    ASSERT_TRUE(LeaveAndStartAgain(*GameWindow(pid), second));
    std::vector<std::string> pages = RequestRecords("/hsr/index.php");
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages.front().find("\"session\":\"valid\""), std::string::npos) << pages.front();
    // The new store is sound: the second start sets nothing aside, and the first broken one is kept.
    const std::vector<std::string> names = CookieFolderNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "cookies.sqlite.corrupt"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "cookies.sqlite.corrupt.2"), 0);
    EXPECT_EQ(ReadFile(aside), garbage);
    EXPECT_EQ(second->Stderr().find("set aside"), std::string::npos) << second->Stderr();
}

} // namespace
} // namespace desktop
