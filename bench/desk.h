#pragma once
// The bench's desktop: one X session and one demo site for the whole run, and the programs started on it.

#include "probe_records.h"

#include "harness.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using namespace std::chrono_literals;

struct ViewSize {
    int width = 0;
    int height = 0;
};
// The launcher's login browser.
inline constexpr ViewSize loginView{631, 444};

enum class Kind { Floor, Surf, Chromium, Yunzhan };

struct Program {
    std::string name;
    Kind kind = Kind::Floor;
    std::filesystem::path binary;
    std::vector<std::pair<std::string, std::string>> environment;
    // Pages reach its game view through the login page and a sign-in, as in the launcher.
    bool SignsIn() const { return kind == Kind::Floor || kind == Kind::Yunzhan; }
};

// One program started on the desk with a fresh profile; ended with its process group when it goes.
struct Running {
    explicit Running(const std::string& prefix) : profile(prefix) {}
    desktop::TempDir profile;
    std::optional<desktop::Process> process;
    double startMs = 0; // wall clock just before the program was started

    pid_t Pid() const { return process->Pid(); }
};

// Milliseconds since the Unix epoch, the clock the demo site stamps its records with.
double WallMs();

class Desk {
public:
    struct Paths {
        std::filesystem::path demo;
        std::filesystem::path certificate;
        std::filesystem::path key;
    };
    static std::unique_ptr<Desk> Start(const Paths& paths, std::string& error);

    // Starts the program on `path` of the site (the launcher opens its own login page).
    std::unique_ptr<Running> Launch(const Program& program, const std::string& path, ViewSize size,
                                    std::string& error);
    // Signs in on the login page the program shows: the demo account through the page's own form.
    bool SignIn(const Program& program, Running& running, std::string& error);

    void ResetProbes();
    bool SetGameAddress(const std::string& path);
    std::vector<ProbeRecord> Probes(const std::string& kind);
    // The first record of the list the predicate accepts, awaited.
    std::optional<ProbeRecord> AwaitProbe(const std::string& kind,
                                          const std::function<bool(const ProbeRecord&)>& accept,
                                          std::chrono::milliseconds timeout);
    // Waits until the process tree has used under 5% of a core for half a second (at most `limit`).
    void Settle(pid_t root, std::chrono::milliseconds limit = 4s);

    // The launcher's cleaner veil: a window of its own over the whole work area.
    bool HasCleanerVeil(pid_t pid);
    // Clicks the clean-cache button on the title bar of the launcher's game window.
    bool ClickCleanButton(pid_t pid);

    // The program's largest window on screen, without the window manager's frame.
    std::optional<desktop::Rect> LargestWindow(pid_t pid);

    // The launcher's game browser on this desktop: the work area below its 30-pixel title bar.
    ViewSize GameView() const { return gameView; }
    // Why a started program is not doing its part: its exit status and the last line it wrote.
    static std::string Failure(Running& running);

    std::string Origin() const { return site->Origin(); }
    ::Display* X() const { return session->Connection(); }

private:
    Desk() = default;
    bool SizeWindow(pid_t pid, ViewSize size);
    std::optional<desktop::Rect> LoginWindow(pid_t pid);
    std::optional<Window> LoginPanel(pid_t pid);

    Paths paths;
    std::string spkiHash;
    ViewSize gameView{1000, 670};
    std::optional<desktop::XSession> session;
    std::optional<desktop::DemoSite> site;
    std::optional<desktop::Input> input;
};

} // namespace bench
