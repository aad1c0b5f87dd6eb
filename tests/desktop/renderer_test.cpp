// Which way the launcher's pages draw: the software path where there is no GPU, the GPU path where a render
// node is, and the way back to software, remembered for the machine, when a page does not paint on the GPU.
// Two test switches stand in for a GPU: YUNZHAN_TEST_PRETEND_RENDER_NODE=1 has the launcher believe a usable
// render node exists, YUNZHAN_TEST_MISS_GPU_PAINTS=1 has it count every paint on the GPU path as missing.
#include "launcher_desktop.h"
#include "process.h"
#include "screen_checks.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace desktop {
namespace {

namespace fs = std::filesystem;

constexpr char webProcess[] = "WebKitWebProces";
constexpr char loginPage[] = "/hsr/index.php";
constexpr char softwareSwitch[] = "WEBKIT_DISABLE_DMABUF_RENDERER";

// One variable of a running process's environment; none when it is unset or the process is gone.
std::optional<std::string> EnvironmentOf(pid_t pid, const std::string& name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string prefix = name + "=";
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = std::min(all.find('\0', at), all.size());
        if (all.compare(at, prefix.size(), prefix) == 0)
            return all.substr(at + prefix.size(), end - at - prefix.size());
        at = end + 1;
    }
    return std::nullopt;
}

// Whether a process runs the engine's compositor thread, which only the GPU path starts: the software path
// paints each frame on the web process's main thread. The kernel keeps the last 15 characters of its name.
bool RunsCompositor(pid_t pid) {
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.find("Compositor") != std::string::npos)
            return true;
    }
    return false;
}

class RendererTest : public ::testing::Test, public LauncherDesktop {
protected:
    void StartWith(std::vector<std::pair<std::string, std::string>> environment) {
        launcherEnvironment = std::move(environment);
        std::string error;
        ASSERT_TRUE(Start(error)) << error;
        started = true;
    }
    // A failure says what the launcher said: a web process that could not start ends the launcher.
    void TearDown() override {
        if (started && HasFailure())
            ADD_FAILURE() << "the launcher's standard error:\n" << Launcher().Stderr();
        Stop();
    }

    bool started = false;

    fs::path MarkFile() const { return home.Path() / "config/yunzhan/software-rendering"; }

    std::set<pid_t> WebProcesses(pid_t launcher) const {
        const std::vector<pid_t> found = DescendantsNamed(launcher, webProcess);
        return {found.begin(), found.end()};
    }

    // The software switch as every web process of the launcher has it; fails when they disagree or none runs.
    ::testing::AssertionResult SoftwareSwitchIs(pid_t launcher, const std::optional<std::string>& expected) {
        const std::set<pid_t> processes = WebProcesses(launcher);
        if (processes.empty())
            return ::testing::AssertionFailure() << "no web process";
        for (pid_t process : processes)
            if (EnvironmentOf(process, softwareSwitch) != expected)
                return ::testing::AssertionFailure()
                       << "web process " << process << " has " << softwareSwitch << "="
                       << EnvironmentOf(process, softwareSwitch).value_or("(unset)");
        return ::testing::AssertionSuccess();
    }

    bool AnyRunsCompositor(pid_t launcher) const {
        const std::set<pid_t> processes = WebProcesses(launcher);
        return std::any_of(processes.begin(), processes.end(), RunsCompositor);
    }

    // Waits until the login window shows the login page's content; the screenshot is kept in `shot`.
    ::testing::AssertionResult WaitForLoginPageDrawn(pid_t launcher, std::optional<Image>& shot) {
        return WaitUntil(
            [&] {
                std::optional<Window> login = LoginWindow(launcher);
                std::optional<Rect> rect = login ? RootGeometry(X(), *login) : std::nullopt;
                shot = recorder->Take("login page");
                return rect && shot && LoginPageDrawn(*shot, *rect);
            },
            // The GPU path without a GPU draws slowly, the more so on a busy machine.
            30s, "the login page drawn in the login window");
    }

    void Keep(const Image& shot, const std::string& name) {
        std::error_code error;
        fs::create_directories(recorder->Folder(), error);
        EXPECT_TRUE(shot.SavePng(recorder->Folder() / (name + ".png"))) << recorder->Folder();
    }
};

TEST_F(RendererTest, WithoutARenderNodePagesDrawInSoftwareFromTheFirstPage) {
    ASSERT_NO_FATAL_FAILURE(StartWith({}));
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    EXPECT_TRUE(SoftwareSwitchIs(pid, "1"));
    std::optional<Image> shot;
    ASSERT_TRUE(WaitForLoginPageDrawn(pid, shot));
    EXPECT_FALSE(AnyRunsCompositor(pid));
    EXPECT_FALSE(fs::exists(MarkFile())) << "nothing failed, so nothing is remembered";
}

TEST_F(RendererTest, APageThatPaintsOnTheGpuPathKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(StartWith({{"YUNZHAN_TEST_PRETEND_RENDER_NODE", "1"}}));
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    EXPECT_TRUE(SoftwareSwitchIs(pid, std::nullopt)) << "the engine's own path with a render node";
    std::optional<Image> shot;
    ASSERT_TRUE(WaitForLoginPageDrawn(pid, shot));
    EXPECT_TRUE(WaitUntil([&] { return AnyRunsCompositor(pid); }, 5s, "the GPU path's compositor"));
    // Longer than the launcher waits for a paint: the path that painted is kept, and the page is not loaded
    // again in a new web process.
    EXPECT_FALSE(WaitUntil([&] { return fs::exists(MarkFile()) || RequestsFor(loginPage) > 1; }, 8s,
                           "a fall-back that should not come"));
    EXPECT_EQ(RequestsFor(loginPage), 1);
}

TEST_F(RendererTest, APageThatDoesNotPaintOnTheGpuPathFallsBackToSoftwareAndTheNextStartBeginsThere) {
    ASSERT_NO_FATAL_FAILURE(
        StartWith({{"YUNZHAN_TEST_PRETEND_RENDER_NODE", "1"}, {"YUNZHAN_TEST_MISS_GPU_PAINTS", "1"}}));
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    EXPECT_TRUE(SoftwareSwitchIs(pid, std::nullopt)) << "the GPU path is tried first";
    EXPECT_TRUE(WaitUntil([&] { return AnyRunsCompositor(pid); }, 5s, "the GPU path's compositor"));

    ASSERT_TRUE(WaitUntil([&] { return fs::exists(MarkFile()); }, 20s, "the software mark"));
    // Nobody asked for it: the page comes again from the fall-back's new web process.
    ASSERT_TRUE(WaitUntil([&] { return RequestsFor(loginPage) >= 2; }, 15s, "the login page loaded again"));
    std::optional<Image> shot;
    ASSERT_TRUE(WaitForLoginPageDrawn(pid, shot));
    Keep(*shot, "login-page-after-software-fall-back");
    EXPECT_TRUE(WaitUntil([&] { return !AnyRunsCompositor(pid); }, 5s, "no compositor once in software"));
    EXPECT_NE(Launcher().Stderr().find("draw in software from now on"), std::string::npos)
        << Launcher().Stderr();

    // The next start reads the mark and draws in software from its first page, paints missing or not.
    RequestClose(*LoginWindow(pid));
    ASSERT_EQ(Launcher().WaitForExit(10s), 0);
    const int requestsBefore = RequestsFor(loginPage);
    std::string error;
    Process* second = Launch("yunzhan-second-start", error);
    ASSERT_TRUE(second) << error;
    ASSERT_TRUE(
        WaitUntil([&] { return LoginWindow(second->Pid()) && RequestsFor(loginPage) > requestsBefore; }, 20s,
                  "the second start's login screen"));
    EXPECT_TRUE(SoftwareSwitchIs(second->Pid(), "1"));
    ASSERT_TRUE(WaitForLoginPageDrawn(second->Pid(), shot));
    EXPECT_FALSE(AnyRunsCompositor(second->Pid()));
    EXPECT_EQ(RequestsFor(loginPage), requestsBefore + 1) << "the page loaded once, with no fall-back";
    EXPECT_TRUE(fs::exists(MarkFile()));
}

TEST_F(RendererTest, ThePlayersOwnRendererSettingWinsOverTheMarkAndTheWatch) {
    fs::create_directories(MarkFile().parent_path());
    std::ofstream(MarkFile()) << "remembered\n";
    ASSERT_NO_FATAL_FAILURE(StartWith({{"YUNZHAN_TEST_PRETEND_RENDER_NODE", "1"},
                                       {"YUNZHAN_TEST_MISS_GPU_PAINTS", "1"},
                                       {softwareSwitch, "0"}}));
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    EXPECT_TRUE(SoftwareSwitchIs(pid, "0")) << "the player's value reaches the engine untouched";
    std::optional<Image> shot;
    ASSERT_TRUE(WaitForLoginPageDrawn(pid, shot));
    EXPECT_TRUE(WaitUntil([&] { return AnyRunsCompositor(pid); }, 5s, "the GPU path's compositor"));
    EXPECT_FALSE(
        WaitUntil([&] { return RequestsFor(loginPage) > 1; }, 8s, "a fall-back that should not come"));
    EXPECT_EQ(RequestsFor(loginPage), 1);
}

} // namespace
} // namespace desktop
