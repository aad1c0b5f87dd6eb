// The Debian package of this build: built with CPack, checked by lintian and appstreamcli, installed with
// apt, run from /usr/bin on a desktop against the demo site, then purged without a file of it left behind.
#include "launcher_desktop.h"
#include "screen_checks.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace desktop {
namespace {

const std::filesystem::path buildDir = YUNZHAN_BUILD_DIR;
// Present while this test has the package installed; the cleanup test purges it after a killed run.
const std::filesystem::path installedMark = buildDir / "package-test-installed";
const std::string version = YUNZHAN_VERSION;
const std::filesystem::path privateDir = "/usr/lib/yunzhan";

struct Ran {
    std::optional<int> status;
    std::string out;
    std::string err;
};

class Commands {
public:
    Ran Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = 120s) {
        std::string error;
        std::optional<Process> process =
            Process::Start({.argv = argv,
                            .environment = {{"DEBIAN_FRONTEND", "noninteractive"}, {"LC_ALL", "C.UTF-8"}},
                            .logDir = logs.Path(),
                            .name = "command-" + std::to_string(++count)},
                           error);
        if (!process)
            return {std::nullopt, "", error};
        Ran ran{process->WaitForExit(timeout), "", ""};
        if (!ran.status)
            process->Terminate();
        ran.out = process->Stdout();
        ran.err = process->Stderr();
        return ran;
    }

    // dpkg's state of the package: "installed", "config-files", or empty when dpkg knows none.
    std::string PackageState() {
        Ran state = Run({"dpkg-query", "-W", "-f=${db:Status-Status}", "yunzhan"});
        return state.status == 0 ? state.out : "";
    }

    ::testing::AssertionResult Purge() {
        Ran purge = Run({"apt-get", "purge", "-y", "-o", "DPkg::Lock::Timeout=120", "yunzhan"}, 180s);
        if (purge.status != 0)
            return ::testing::AssertionFailure() << "apt-get purge: " << purge.out << purge.err;
        std::filesystem::remove(installedMark);
        return ::testing::AssertionSuccess();
    }

    const std::filesystem::path& Folder() const { return logs.Path(); }

private:
    TempDir logs{"yunzhan-package"};
    int count = 0;
};

::testing::AssertionResult Succeeded(const Ran& ran, const std::string& what) {
    if (ran.status == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << " ended with " << (ran.status ? std::to_string(*ran.status) : "a timeout") << ":\n"
           << ran.out << ran.err;
}

// Purges the package when the test leaves, however it leaves.
class PurgeOnExit {
public:
    explicit PurgeOnExit(Commands& owner) : commands(owner) {}
    ~PurgeOnExit() {
        if (armed) {
            EXPECT_TRUE(commands.Purge());
        }
    }
    PurgeOnExit(const PurgeOnExit&) = delete;
    PurgeOnExit& operator=(const PurgeOnExit&) = delete;
    void Arm() { armed = true; }
    void Disarm() { armed = false; }

private:
    Commands& commands;
    bool armed = false;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "installing the package with apt-get needs root; run as root to test the package";
    }

    // Builds the package from this build tree into a folder of its own; its path, or empty.
    std::filesystem::path BuildPackage() {
        const std::filesystem::path out = commands.Folder() / "package";
        Ran cpack = commands.Run({YUNZHAN_CPACK, "-G", "DEB", "--config",
                                  (buildDir / "CPackConfig.cmake").string(), "-B", out.string()},
                                 300s);
        EXPECT_TRUE(Succeeded(cpack, "cpack"));
        const std::filesystem::path deb = out / ("yunzhan_" + version + "_amd64.deb");
        EXPECT_TRUE(std::filesystem::exists(deb)) << "no " << deb << " after cpack:\n" << cpack.out;
        return std::filesystem::exists(deb) ? deb : std::filesystem::path();
    }

    Commands commands;
};

TEST_F(PackageTest, BuildsPassesItsChecksInstallsRunsFromTheMenuPathAndPurgesWithoutATrace) {
    // A mark left by a run that was killed before its purge: that run's package goes first.
    if (std::filesystem::exists(installedMark)) {
        ASSERT_TRUE(commands.Purge());
    }
    ASSERT_EQ(commands.PackageState(), "") << "yunzhan is installed on this machine already; the test would "
                                              "replace it. Purge it first (apt-get purge yunzhan).";

    const std::filesystem::path deb = BuildPackage();
    ASSERT_FALSE(deb.empty());

    // What the binaries link, found by dpkg-shlibdeps, and what the launcher needs that none of them links.
    Ran fields = commands.Run({"dpkg-deb", "--field", deb.string(), "Depends"});
    ASSERT_TRUE(Succeeded(fields, "dpkg-deb --field"));
    std::set<std::string> depends;
    std::istringstream list(fields.out);
    for (std::string item; std::getline(list, item, ',');) {
        item.erase(0, item.find_first_not_of(" \n"));
        depends.insert(item.substr(0, item.find_first_of(" (\n")));
    }
    for (const char* needed :
         {"libwebkit2gtk-4.1-0", "libgtk-3-0", "libx11-6", "libc6", "bubblewrap", "xdg-dbus-proxy",
          "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good", "fonts-noto-cjk"})
        EXPECT_TRUE(depends.count(needed)) << needed << " missing from Depends: " << fields.out;

    // No error, and every warning either fixed or overridden with its reason in the package.
    Ran lintian = commands.Run(
        {"lintian", "--fail-on", "error,warning", "--display-level", ">=warning", deb.string()}, 300s);
    EXPECT_TRUE(Succeeded(lintian, "lintian"));

    PurgeOnExit purge(commands);
    std::ofstream(installedMark) << deb.string() << "\n";
    purge.Arm();
    Ran install =
        commands.Run({"apt-get", "install", "-y", "-o", "DPkg::Lock::Timeout=120", deb.string()}, 300s);
    ASSERT_TRUE(Succeeded(install, "apt-get install"));
    ASSERT_EQ(commands.PackageState(), "installed");

    const std::filesystem::path metainfo = "/usr/share/metainfo/" YUNZHAN_APPSTREAM_ID ".metainfo.xml";
    EXPECT_TRUE(Succeeded(commands.Run({"appstreamcli", "validate", "--no-net", metainfo.string()}),
                          "appstreamcli validate"));
    EXPECT_NE(ReadFile(metainfo).find("<release version=\"" + version + "\""), std::string::npos);

    // The installed layout: the program with its web extension beside it, the link on the path, the menu
    // entry, the manual page and the icon at every hicolor size.
    EXPECT_EQ(std::filesystem::canonical("/usr/bin/yunzhan"), privateDir / "yunzhan");
    EXPECT_TRUE(std::filesystem::is_symlink("/usr/bin/yunzhan"));
    EXPECT_TRUE(std::filesystem::is_regular_file(privateDir / "webext" / "libyunzhan-webext.so"));
    EXPECT_TRUE(std::filesystem::is_regular_file("/usr/share/applications/yunzhan.desktop"));
    EXPECT_TRUE(std::filesystem::is_regular_file("/usr/share/man/man1/yunzhan.1.gz"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        std::optional<Image> icon =
            Image::LoadPng("/usr/share/icons/hicolor/" + folder + "/apps/yunzhan.png");
        ASSERT_TRUE(icon) << folder;
        EXPECT_EQ(icon->Width(), size);
        EXPECT_EQ(icon->Height(), size);
    }

    // The command line of the installed program.
    Ran versionRun = commands.Run({"/usr/bin/yunzhan", "--version"}, 10s);
    EXPECT_EQ(versionRun.status, 0);
    EXPECT_EQ(versionRun.out, "yunzhan " + version + "\n");
    EXPECT_EQ(commands.Run({"dpkg-query", "-W", "-f=${Version}", "yunzhan"}).out, version);
    Ran unknown = commands.Run({"/usr/bin/yunzhan", "--no-such-option"}, 10s);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err.rfind("Usage: yunzhan", 0), 0u) << unknown.err;

    // The installed program on a desktop: its login screen with the demo login page, whose script sees the
    // external object from the installed web extension.
    {
        setenv("YUNZHAN_BINARY", "/usr/bin/yunzhan", 1);
        LauncherDesktop desktop;
        std::string error;
        ASSERT_TRUE(desktop.Start(error)) << error;
        const pid_t pid = desktop.Launcher().Pid();
        EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe"),
                  privateDir / "yunzhan");
        EXPECT_TRUE(desktop.WaitForLoginScreen(pid));
        EXPECT_TRUE(WaitUntil(
            [&] {
                const std::string external = desktop.site->Get("/probe/external").body;
                return external.find("/hsr/index.php") != std::string::npos &&
                       external.find("\"value\":\"Wibble\"") != std::string::npos;
            },
            20s, "the login page's script reading the external object"))
            << desktop.site->Get("/probe/external").body;
        EXPECT_TRUE(WaitUntil(
            [&] {
                std::optional<Window> login = desktop.LoginWindow(pid);
                std::optional<Image> screen = GrabScreen(desktop.X());
                return login && screen && LoginPageDrawn(*screen, desktop.Geometry(*login));
            },
            10s, "the login page drawn in the login screen"));
        desktop.Stop();
    }

    // Purged, nothing the package listed is left but folders that other files fill or other packages own.
    Ran listed = commands.Run({"dpkg", "-L", "yunzhan"});
    ASSERT_TRUE(Succeeded(listed, "dpkg -L"));
    const std::vector<std::string> files = Lines(listed.out);
    ASSERT_GT(files.size(), 10u);
    purge.Disarm();
    ASSERT_TRUE(commands.Purge());
    EXPECT_EQ(commands.PackageState(), "");
    for (const std::string& file : files) {
        const std::filesystem::path path = file;
        if (path == "/." || !std::filesystem::exists(std::filesystem::symlink_status(path)))
            continue;
        const bool folder = std::filesystem::is_directory(std::filesystem::symlink_status(path));
        EXPECT_TRUE(folder &&
                    (!std::filesystem::is_empty(path) || commands.Run({"dpkg", "-S", file}).status == 0))
            << file << " is left behind";
    }
    EXPECT_FALSE(std::filesystem::exists(privateDir));
}

} // namespace
} // namespace desktop
