// What a page may ask of the player's computer: a download is saved only where the player chooses in the save
// dialog, and a new window goes to the player's own browser only when the player clicked for it.
#include "launcher_fixture.h"

#include <fstream>
#include <set>
#include <sstream>

namespace desktop {
namespace {

namespace fs = std::filesystem;

constexpr char saveTitle[] = "另存为";

// The byte at each offset of the demo site's files (the site's DownloadByte).
std::string DownloadContent(std::size_t size) {
    std::string content;
    for (std::size_t at = 0; at < size; ++at)
        content += static_cast<char>('A' + (at * 7) % 26);
    return content;
}

void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::optional<std::string> FileContent(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    return ReadFile(path);
}

// The names in a folder, sorted.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// A launcher whose home, download folder and default browser are the test's own.
class PageRequestsTest : public LauncherTest {
protected:
    void SetUp() override {
        WriteFile(home.Path() / "config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
        fs::create_directories(Downloads());
        InstallStandInBrowser();
        launcherEnvironment = {{"HOME", Home().string()}};
        LauncherTest::SetUp();
    }

    fs::path Home() const { return home.Path() / "home"; }
    fs::path Downloads() const { return Home() / "Downloads"; }
    fs::path Opened() const { return home.Path() / "opened.txt"; }

    // The default handler of web addresses (and of the other schemes a page may try) in the launcher's own
    // XDG folders: a script that writes each address it gets on a line of its own.
    void InstallStandInBrowser() {
        const fs::path script = home.Path() / "stand-in-browser";
        WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + Opened().string() + "'\n");
        fs::permissions(script, fs::perms::owner_all);
        const char* types[] = {"x-scheme-handler/https",
                               "x-scheme-handler/http",
                               "x-scheme-handler/yunzhan-test",
                               "x-scheme-handler/javascript",
                               "x-scheme-handler/data",
                               "text/html",
                               "text/plain"};
        std::string mimeTypes;
        std::string defaults = "[Default Applications]\n";
        for (const char* type : types) {
            mimeTypes += std::string(type) + ";";
            defaults += std::string(type) + "=yunzhan-stand-in.desktop\n";
        }
        WriteFile(home.Path() / "data" / "applications" / "yunzhan-stand-in.desktop",
                  "[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=" + script.string() +
                      " %u\nMimeType=" + mimeTypes + "\n");
        WriteFile(home.Path() / "config" / "mimeapps.list", defaults);
    }

    bool PageSaid(const std::string& key) {
        return site->Get("/probe/keys").body.find("\"key\":\"" + key + "\"") != std::string::npos;
    }

    std::optional<Window> SaveDialog() {
        for (Window window : ViewableWindows(Launcher().Pid()))
            if (WindowName(X(), window) == saveTitle)
                return window;
        return std::nullopt;
    }

    // Waits for the save dialog over the game window and for its keyboard focus.
    ::testing::AssertionResult WaitForSaveDialog(Window game, Window& dialog) {
        std::optional<Window> found;
        if (auto shown =
                WaitUntil([&] { return (found = SaveDialog()).has_value(); }, 10s, "the save dialog");
            !shown)
            return shown;
        dialog = *found;
        if (TransientFor(X(), dialog) != game)
            return ::testing::AssertionFailure() << "the save dialog does not belong to the game window";
        if (!HasNetWmState(X(), dialog, "_NET_WM_STATE_MODAL"))
            return ::testing::AssertionFailure() << "the save dialog is not modal";
        if (ActiveWindow(X()) != dialog)
            RequestActivate(dialog);
        return WaitUntil([&] { return ActiveWindow(X()) == dialog; }, 5s, "the save dialog active");
    }

    ::testing::AssertionResult WaitForSaveDialogGone() {
        return WaitUntil([&] { return !SaveDialog(); }, 5s, "the save dialog answered");
    }

    // Replaces the suggested name with a path of the player's and saves.
    void SaveAs(const fs::path& path) {
        input->KeyTap(XK_a, {XK_Control_L});
        input->TypeText(path.string());
        input->KeyTap(XK_Return);
    }

    // Gives the page the keyboard and asks it for its next file, the `number`th.
    ::testing::AssertionResult AskForFile(Window game, int number) {
        if (auto active = WaitUntil([&] { return ActiveWindow(X()) == game; }, 5s, "the game window active");
            !active)
            return active;
        const Rect rect = Geometry(game);
        input->Click({rect.x + rect.width / 2, rect.y + 300});
        // The page has the keyboard some time after the click.
        const std::string asked = "download-" + std::to_string(number);
        return WaitUntil(
            [&] {
                input->KeyTap(XK_n);
                return WaitUntil([&] { return PageSaid(asked); }, 300ms, "");
            },
            5s, "the page asking for the next file");
    }

    ::testing::AssertionResult ClickPage(Window game, int click) {
        const Rect rect = Geometry(game);
        // Each click somewhere else, so that quick clicks are not taken for a double click.
        input->Click({rect.x + 100 + 60 * click, rect.y + 300});
        return WaitUntil([&] { return PageSaid("click-" + std::to_string(click)); }, 5s, "the page's click");
    }

    std::vector<std::string> OpenedAddresses() {
        std::vector<std::string> lines;
        std::istringstream text(FileContent(Opened()).value_or(""));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(PageRequestsTest, AnAttachmentWritesNothingUntilThePlayerChoosesAPlaceThenTheWholeFileGoesThere) {
    // The player's own files of the download's name, in the home and the download folder.
    WriteFile(Home() / "report.bin", "mine at home");
    WriteFile(Downloads() / "report.bin", "mine in downloads");
    const std::set<std::string> homeBefore = Entries(Home());
    const std::set<std::string> downloadsBefore = Entries(Downloads());
    constexpr std::size_t size = 300000;
    Window game = 0;
    ASSERT_TRUE(OpenGameAt("/test/download.html?get=" +
                               UrlEncode("/download/file?name=report.bin&size=" + std::to_string(size)),
                           game));
    Window dialog = 0;
    ASSERT_TRUE(WaitForSaveDialog(game, dialog));
    recorder->Take("save dialog");
    // The page's answer has arrived and waits for the player.
    ASSERT_TRUE(WaitUntil([&] { return RequestsFor("/download/file") == 1; }, 5s, "the file's request"));
    EXPECT_EQ(Entries(Home()), homeBefore);
    EXPECT_EQ(Entries(Downloads()), downloadsBefore);
    EXPECT_EQ(FileContent(Home() / "report.bin"), "mine at home");
    EXPECT_EQ(FileContent(Downloads() / "report.bin"), "mine in downloads");

    const fs::path chosen = home.Path() / "chosen";
    fs::create_directories(chosen);
    SaveAs(chosen / "kept.bin");
    ASSERT_TRUE(WaitForSaveDialogGone());
    ASSERT_TRUE(WaitUntil([&] { return Entries(chosen) == std::set<std::string>{"kept.bin"}; }, 10s,
                          "the file saved under the chosen name alone"))
        << Launcher().Stderr();
    EXPECT_EQ(FileContent(chosen / "kept.bin"), DownloadContent(size));
    EXPECT_EQ(Entries(Home()), homeBefore);
    EXPECT_EQ(Entries(Downloads()), downloadsBefore);
    EXPECT_EQ(FileContent(Home() / "report.bin"), "mine at home");
    EXPECT_EQ(FileContent(Downloads() / "report.bin"), "mine in downloads");
    EXPECT_TRUE(Launcher().IsRunning());
}

TEST_F(PageRequestsTest, CancelWritesNothingAndTheNextDownloadSuggestsATidyNameInTheDownloadFolder) {
    WriteFile(Downloads() / "secret.txt", "mine");
    const std::set<std::string> homeBefore = Entries(Home());
    Window game = 0;
    // Through a link with a download attribute: first a file the player refuses, then an empty one whose
    // server name climbs out of the folder and hides itself.
    ASSERT_TRUE(OpenGameAt(
        "/test/download.html?how=link&get=" + UrlEncode("/download/file?name=secret.txt&size=5000") +
            "&get=" + UrlEncode("/download/file?name=" + UrlEncode("../../.空文件.txt") + "&size=0"),
        game));
    Window dialog = 0;
    ASSERT_TRUE(WaitForSaveDialog(game, dialog));
    input->KeyTap(XK_Escape);
    ASSERT_TRUE(WaitForSaveDialogGone());

    ASSERT_TRUE(AskForFile(game, 2));
    ASSERT_TRUE(WaitForSaveDialog(game, dialog));
    recorder->Take("suggested name");
    // The suggestion, taken as it is: the download folder and the tidied name.
    input->KeyTap(XK_Return);
    ASSERT_TRUE(WaitForSaveDialogGone());
    const std::set<std::string> expected = {"secret.txt", "空文件.txt"};
    ASSERT_TRUE(
        WaitUntil([&] { return Entries(Downloads()) == expected; }, 10s, "the empty file saved alone"));
    EXPECT_EQ(FileContent(Downloads() / "空文件.txt"), "");
    EXPECT_EQ(FileContent(Downloads() / "secret.txt"), "mine");
    EXPECT_EQ(Entries(Home()), homeBefore);
    EXPECT_EQ(RequestsFor("/download/file"), 2);
}

TEST_F(PageRequestsTest, AFileOfTheSameNameIsReplacedOnlyOnceThePlayerConfirms) {
    WriteFile(Downloads() / "存档.bin", "mine");
    Window game = 0;
    ASSERT_TRUE(OpenGameAt("/test/download.html?get=" +
                               UrlEncode("/download/file?name=" + UrlEncode("存档.bin") + "&size=2000"),
                           game));
    Window dialog = 0;
    ASSERT_TRUE(WaitForSaveDialog(game, dialog));
    // The suggested name is the player's file: the chooser asks before replacing it.
    auto question = [&]() -> std::optional<Window> {
        for (Window window : ViewableWindows(Launcher().Pid()))
            if (window != dialog && TransientFor(X(), window) == dialog)
                return window;
        return std::nullopt;
    };
    input->KeyTap(XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return question().has_value(); }, 5s, "the question whether to replace"));
    recorder->Take("replace question");
    input->KeyTap(XK_Escape);
    ASSERT_TRUE(WaitUntil([&] { return !question(); }, 5s, "the question answered no"));
    ASSERT_TRUE(SaveDialog());
    EXPECT_EQ(Entries(Downloads()), std::set<std::string>{"存档.bin"});
    EXPECT_EQ(FileContent(Downloads() / "存档.bin"), "mine");

    input->KeyTap(XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return question().has_value(); }, 5s, "the question again"));
    input->KeyTap(XK_Return);
    ASSERT_TRUE(WaitForSaveDialogGone());
    ASSERT_TRUE(WaitUntil([&] { return FileContent(Downloads() / "存档.bin") == DownloadContent(2000); }, 10s,
                          "the player's file replaced by the whole download"));
    EXPECT_EQ(Entries(Downloads()), std::set<std::string>{"存档.bin"});
}

TEST_F(PageRequestsTest, ATransferTheServerBreaksOffLeavesNothingBehind) {
    Window game = 0;
    ASSERT_TRUE(OpenGameAt(
        "/test/download.html?get=" + UrlEncode("/download/file?name=cut.bin&size=4000000&cut=1000000") +
            "&get=" + UrlEncode("/download/plain/whole.bin?size=1000"),
        game));
    Window dialog = 0;
    ASSERT_TRUE(WaitForSaveDialog(game, dialog));
    input->KeyTap(XK_Return);
    ASSERT_TRUE(WaitForSaveDialogGone());
    ASSERT_TRUE(WaitUntil(
        [&] { return site->Get("/probe/downloads").body.find("\"broken\":true") != std::string::npos; }, 10s,
        "the server breaking the connection"));
    // A second, whole download afterwards, of a type the view cannot show: by the time it is saved the broken
    // one has long been given up.
    ASSERT_TRUE(AskForFile(game, 2));
    ASSERT_TRUE(WaitForSaveDialog(game, dialog));
    input->KeyTap(XK_Return);
    ASSERT_TRUE(WaitForSaveDialogGone());
    ASSERT_TRUE(WaitUntil([&] { return FileContent(Downloads() / "whole.bin") == DownloadContent(1000); },
                          10s, "the whole file saved"));
    EXPECT_EQ(Entries(Downloads()), std::set<std::string>{"whole.bin"});
}

TEST_F(PageRequestsTest, OnlyWebAddressesThePlayerClickedForReachTheirBrowserAndAStormOpensOne) {
    const pid_t pid = Launcher().Pid();
    const std::string web = site->Origin() + "/test/static.html?via=";
    struct Click {
        const char* action;
        const char* opens; // what the stand-in browser gets, or nothing
    };
    const Click clicks[] = {
        {"javascript", nullptr}, {"file", nullptr},  {"data", nullptr}, {"custom", nullptr},
        {"storm", "storm0"},     {"blank", "blank"}, {"form", "form"},  {"open", "open"},
    };
    // A window.open and a target=_blank link of the page's own once loaded, then one click per request.
    std::string page = "/test/new-window.html?load=scripted";
    for (const Click& click : clicks)
        page += std::string("&click=") + click.action;
    Window game = 0;
    ASSERT_TRUE(OpenGameAt(page, game));
    ASSERT_TRUE(WaitUntil([&] { return PageSaid("loaded"); }, 10s, "the page's own window.open"));
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == game; }, 5s, "the game window active"));
    const std::vector<Window> windowsBefore = ViewableWindows(pid);

    std::multiset<std::string> expected;
    for (int number = 1; number <= int(std::size(clicks)); ++number) {
        const Click& click = clicks[number - 1];
        ASSERT_TRUE(ClickPage(game, number)) << click.action;
        if (!click.opens)
            continue;
        // The next click waits for this one's address: a player's clicks are that far apart.
        expected.insert(web + click.opens);
        ASSERT_TRUE(WaitUntil([&] { return OpenedAddresses().size() == expected.size(); }, 10s,
                              "the clicked address in the stand-in browser"))
            << click.action << "\n"
            << FileContent(Opened()).value_or("(nothing opened)") << Launcher().Stderr();
    }
    const std::vector<std::string> opened = OpenedAddresses();
    EXPECT_EQ(std::multiset<std::string>(opened.begin(), opened.end()), expected);
    // Nothing opened in the launcher: no window of its own, no load in the game's view.
    EXPECT_EQ(ViewableWindows(pid), windowsBefore);
    EXPECT_EQ(RequestsFor("/test/static.html"), 0);
    EXPECT_EQ(RequestsFor("/test/new-window.html"), 1);
}

} // namespace
} // namespace desktop
