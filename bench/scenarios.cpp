/*
 * Drives a program through the bench's scenarios and appends the figures to Samples. A scenario
 * clears the probe records, launches the program through the Desk, waits for the records that show
 * a page has loaded or a request has arrived, and then reads process statistics or compares record
 * times. The clearing has to come before the launch, since a record left from an earlier run would
 * satisfy the waits. Programs that sign in reach the game pages through the login page, the others
 * open them directly. A failed step adds a note and ends the scenario, while samples recorded
 * before it stay.
 */
#include "scenarios.h"

#include "proc_stats.h"

#include "platform/support/unique_fd.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>

namespace bench {

namespace {

constexpr auto idleWindow = 10s;
// Counted in frame-rate reports: the first two are dropped and the next four give the median.
constexpr int fpsWarmup = 2;
constexpr int fpsSamples = 4;
const std::string loginPath = "/hsr/index.php";
const std::string gamePath = "/game/?server=2&client=1";

// Compares the start only, so "/game/" also matches "/game/?server=2&client=1". A record without a
// page does not match.
bool IsPage(const ProbeRecord& record, const std::string& page) {
    auto found = record.find("page");
    return found != record.end() && found->second.starts_with(page);
}

// The whole tree's memory and each role's part of it.
void RecordMemory(pid_t root, Samples& samples) {
    const MemoryByRole memory = TreePssByRole(root);
    auto mb = [](long long kb) { return double(kb) / 1024.0; };
    // The total is the sum of the parts from the same reading, so the roles add up to it; a second
    // reading of the tree could differ.
    samples[Metric::Pss].push_back(mb(memory.ownKb + memory.webKb + memory.networkKb + memory.otherKb));
    samples[Metric::PssOwn].push_back(mb(memory.ownKb));
    samples[Metric::PssWeb].push_back(mb(memory.webKb));
    samples[Metric::PssNetwork].push_back(mb(memory.networkKb));
    samples[Metric::PssOther].push_back(mb(memory.otherKb));
}

// Where the start's time went: when the engine's processes started and when the page's request reached
// the site, from just before the program was started.
void RecordStartTimeline(Desk& desk, const Running& running, Samples& samples) {
    // A program with no process of that role gets no sample, which shows as a gap rather than as a
    // start after 0 ms.
    if (std::optional<double> network = FirstStartedAfterRootMs(running.Pid(), ProcessRole::Network))
        samples[Metric::StartNetwork].push_back(*network);
    if (std::optional<double> web = FirstStartedAfterRootMs(running.Pid(), ProcessRole::WebContent))
        samples[Metric::StartWeb].push_back(*web);
    // count() guards at(), which throws for a missing key.
    auto isLoginRequest = [](const ProbeRecord& r) {
        return r.count("path") && r.at("path") == loginPath && r.count("method") && r.at("method") == "GET";
    };
    // The caller has already seen the page's load event, so the request should be on record and
    // one second is enough.
    if (std::optional<ProbeRecord> request = desk.AwaitProbe("requests", isLoginRequest, 1s))
        if (std::optional<double> time = NumberField(*request, "time"))
            samples[Metric::StartRequest].push_back(*time - running.startMs);
}

// Subtracts the launch time from the time in the load record: 5300 with a start at 4100 gives 1200
// ms. Callers take an empty result, after 40 s without a record, as a failed start.
std::optional<double> LoginLoadMs(Desk& desk, const Running& running) {
    std::optional<ProbeRecord> load = desk.AwaitProbe(
        "load", [](const ProbeRecord& r) { return IsPage(r, "/hsr/index.php"); }, 40s);
    if (!load)
        return std::nullopt;
    return NumberField(*load, "time").value_or(running.startMs) - running.startMs;
}

// Totals over one idle window: the CPU time covers the whole process tree, the wake-ups just the
// root's main thread.
struct Idle {
    double cpuMs = 0;
    double wakeups = 0;
};

Idle MeasureIdle(pid_t root) {
    // Kept per process, because the tree can change during the window. Say one process with 400 ms
    // ends while the rest go from 600 to 650 ms: the difference of the totals would be -350 ms,
    // this way it is 50 ms.
    std::map<pid_t, double> before;
    for (pid_t pid : ProcessTree(root))
        before[pid] = TreeCpuMs({pid});
    long long wakeups = MainThreadWakeups(root);
    std::this_thread::sleep_for(idleWindow);
    // A process started meanwhile counts from zero; one that ended meanwhile is lost either way.
    double cpu = 0;
    for (pid_t pid : ProcessTree(root))
        cpu += TreeCpuMs({pid}) - (before.contains(pid) ? before[pid] : 0);
    return {cpu, double(MainThreadWakeups(root) - wakeups)};
}

bool IsSignInRequest(const ProbeRecord& r) {
    return r.count("path") && r.at("path") == "/api/login" && r.count("method") && r.at("method") == "POST";
}

// Signs in and gives the site's receive time of the sign-in request; input lost on a busy desktop is
// given once more.
std::optional<double> SignIn(Desk& desk, const Program& program, Running& running, Notes& notes) {
    // Only a request that fails to arrive within 10 s leads to a second try; an error from the
    // desk ends it at once. The probes are not cleared here, so the caller must have done so
    // before the launch, or an older sign-in request would match.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string error;
        if (!desk.SignIn(program, running, error)) {
            notes.Add(program.name + ": sign-in failed: " + error);
            return std::nullopt;
        }
        if (std::optional<ProbeRecord> request = desk.AwaitProbe("requests", IsSignInRequest, 10s))
            return NumberField(*request, "time");
    }
    notes.Add(program.name + ": the sign-in never reached the site; " + Desk::Failure(running));
    return std::nullopt;
}

// Launches a program that signs in so that sign-in sends it to `gameAddress`; gives it once signed in.
std::unique_ptr<Running> LaunchSignedIn(Desk& desk, const Program& program, const std::string& gameAddress,
                                        Notes& notes) {
    // Both calls come before the launch: old records must be gone before the waits below, and the
    // site has to know the game address by the time the sign-in arrives.
    desk.ResetProbes();
    desk.SetGameAddress(gameAddress);
    std::string error;
    std::unique_ptr<Running> running = desk.Launch(program, loginPath, loginView, error);
    if (!running) {
        notes.Add(program.name + ": " + error);
        return nullptr;
    }
    // The sign-in input needs the login page in place, so its load event is awaited first.
    if (!LoginLoadMs(desk, *running)) {
        notes.Add(program.name + ": the login page's load event never reached the site; " +
                  Desk::Failure(*running));
        return nullptr;
    }
    if (!SignIn(desk, program, *running, notes))
        return nullptr;
    return running;
}

// Returns null after adding the note itself, so callers just stop.
std::unique_ptr<Running> LaunchOnPage(Desk& desk, const Program& program, const std::string& page,
                                      Notes& notes) {
    if (program.SignsIn()) {
        // Appends with "?" or "&" as needed: "/test/static.html" becomes
        // "/test/static.html?client=1", and "/bench/canvas.html?n=2000" becomes
        // "/bench/canvas.html?n=2000&client=1".
        std::string address = page + (page.find('?') == std::string::npos ? "?" : "&") + "client=1";
        return LaunchSignedIn(desk, program, address, notes);
    }
    desk.ResetProbes();
    std::string error;
    std::unique_ptr<Running> running = desk.Launch(program, page, desk.GameView(), error);
    if (!running)
        notes.Add(program.name + ": " + error);
    return running;
}

constexpr int cleanFolders = 100;
constexpr int cleanFilesPerFolder = 1000;

// 100 folders of 1000 small files.
bool MakeTree(const std::filesystem::path& root) {
    // 100,000 files of one byte in total, so the removal time is mostly work per file. On a
    // failure the part already made stays, and callers skip the measurement.
    for (int d = 0; d < cleanFolders; ++d) {
        std::filesystem::path folder = root / ("d" + std::to_string(d));
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            return false;
        for (int f = 0; f < cleanFilesPerFolder; ++f) {
            const platform::UniqueFd fd(
                open((folder / ("f" + std::to_string(f))).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            if (!fd || write(fd.Get(), "x", 1) != 1)
                return false;
        }
    }
    return true;
}

// Measures from before the fork until rm has been waited for, so starting the process is included.
std::optional<double> TimeRemove(const std::filesystem::path& root) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execlp("rm", "rm", "-rf", root.c_str(), static_cast<char*>(nullptr));
        // Reached when execlp fails. The child must not return into the bench's own code, and the
        // status 127 makes the parent drop the timing.
        _exit(127);
    }
    int status = 0;
    // The failed fork is tested first, because waitpid with -1 would wait for any child.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// Prints the line each time but stores it once, in order of first appearance, so a problem
// repeated over several runs takes one line in the stored notes.
void Notes::Add(const std::string& line) {
    std::fprintf(stderr, "  note: %s\n", line.c_str());
    if (std::find(lines.begin(), lines.end(), line) == lines.end())
        lines.push_back(line);
}

// Goes through a start like the measured ones but records no samples; a failure becomes a note and
// does not stop the caller.
void WarmUp(Desk& desk, const Program& program, Notes& notes) {
    desk.ResetProbes();
    desk.SetGameAddress("");
    std::string error;
    std::unique_ptr<Running> running =
        desk.Launch(program, loginPath, program.SignsIn() ? loginView : desk.GameView(), error);
    if (!running || !LoginLoadMs(desk, *running))
        notes.Add(program.name + ": the warm-up start did not show the login page " + error);
}

// A program that signs in does the whole journey in one run: load, idle, sign-in, game page,
// memory. Any other program is measured on the login page, then launched again directly on the
// game page for its memory, and gets no sign-in figure.
void MeasureJourney(Desk& desk, const Program& program, Samples& samples, Notes& notes) {
    desk.ResetProbes();
    desk.SetGameAddress("");
    std::string error;
    {
        // The enclosing block destroys this Running before the second launch further down, so the
        // two do not overlap.
        std::unique_ptr<Running> running =
            desk.Launch(program, loginPath, program.SignsIn() ? loginView : desk.GameView(), error);
        if (!running) {
            notes.Add(program.name + ": " + error);
            return;
        }
        std::optional<double> load = LoginLoadMs(desk, *running);
        if (!load) {
            notes.Add(program.name + ": the login page's load event never reached the site; " +
                      Desk::Failure(*running));
            return;
        }
        // Milliseconds to seconds, the unit this metric is kept in: 1250 becomes 1.25.
        samples[Metric::Load].push_back(*load / 1000.0);
        RecordStartTimeline(desk, *running, samples);
        // Settling comes before the idle window so that work left over from loading is not counted
        // as idle load.
        desk.Settle(running->Pid());
        Idle idle = MeasureIdle(running->Pid());
        samples[Metric::IdleLoginCpu].push_back(idle.cpuMs);
        samples[Metric::WakeupsLogin].push_back(idle.wakeups);
        if (program.SignsIn()) {
            // The time starts when the site receives the request, so typing, clicking and a lost
            // first attempt stay out of the figure.
            std::optional<double> signIn = SignIn(desk, program, *running, notes);
            if (!signIn)
                return;
            std::optional<ProbeRecord> game = desk.AwaitProbe(
                "load", [](const ProbeRecord& r) { return IsPage(r, "/game/"); }, 30s);
            if (!game) {
                notes.Add(program.name +
                          ": the game page's load event never reached the site after sign-in; " +
                          Desk::Failure(*running));
                return;
            }
            samples[Metric::SignIn].push_back(NumberField(*game, "time").value_or(0) - *signIn);
            desk.Settle(running->Pid());
            RecordMemory(running->Pid(), samples);
            return;
        }
    }
    // The login page's records are cleared, so the wait below is about the second launch.
    desk.ResetProbes();
    std::unique_ptr<Running> running = desk.Launch(program, gamePath, desk.GameView(), error);
    if (!running || !desk.AwaitProbe(
                        "load", [](const ProbeRecord& r) { return IsPage(r, "/game/"); }, 30s)) {
        notes.Add(program.name + ": the game page did not load " + error);
        return;
    }
    desk.Settle(running->Pid());
    RecordMemory(running->Pid(), samples);
}

void MeasureIdleGame(Desk& desk, const Program& program, Samples& samples, Notes& notes) {
    std::unique_ptr<Running> running = LaunchOnPage(desk, program, "/test/static.html", notes);
    if (!running)
        return;
    // This page is recognised by an "external" record naming it, not by a "load" record as the
    // login and game pages are.
    if (!desk.AwaitProbe(
            "external", [](const ProbeRecord& r) { return IsPage(r, "/test/static.html"); }, 30s)) {
        notes.Add(program.name + ": the static page was not shown; " + Desk::Failure(*running));
        return;
    }
    desk.Settle(running->Pid());
    Idle idle = MeasureIdle(running->Pid());
    samples[Metric::IdleGameCpu].push_back(idle.cpuMs);
    samples[Metric::WakeupsGame].push_back(idle.wakeups);
}

void MeasureCanvas(Desk& desk, const Program& program, int circles, Samples& samples, Notes& notes) {
    std::unique_ptr<Running> running =
        LaunchOnPage(desk, program, "/bench/canvas.html?n=" + std::to_string(circles), notes);
    if (!running)
        return;
    std::vector<double> fps;
    // Rebuilds the list from the full set of records at each poll, so no report is counted twice.
    // Reports for another number of circles are ignored.
    auto readFrameRates = [&] {
        fps.clear();
        for (const ProbeRecord& record : desk.Probes("fps"))
            if (NumberField(record, "n") == double(circles))
                fps.push_back(NumberField(record, "fps").value_or(0));
        return int(fps.size());
    };
    const bool warmedUp =
        desktop::WaitUntil([&] { return readFrameRates() >= fpsWarmup; }, 60s, "first frame rates");
    // The program's own share of each frame: the page draws in the web process, the window shows it.
    const std::size_t countedFrom = fps.size();
    // Read right after `countedFrom` is taken, so that the CPU time and the frames cover nearly
    // the same stretch. The list may already hold more than the two warm-up reports by then.
    const double ownCpuBefore = TreeCpuMs({running->Pid()});
    if (warmedUp)
        desktop::WaitUntil([&] { return readFrameRates() >= fpsWarmup + fpsSamples; }, 60s, "frame rates");
    const double ownCpuMs = TreeCpuMs({running->Pid()}) - ownCpuBefore;
    // Also catches a failed warm-up, where the second wait was skipped.
    if (int(fps.size()) < fpsWarmup + fpsSamples) {
        notes.Add(program.name + ": too few frame-rate reports at " + std::to_string(circles) + " circles; " +
                  Desk::Failure(*running));
        return;
    }
    if (std::optional<desktop::Rect> window = desk.LargestWindow(running->Pid()))
        notes.Add(program.name + ": the canvas ran in a window of " + std::to_string(window->width) + " x " +
                  std::to_string(window->height));
    // Takes the third to sixth reports even if more have arrived, so each run's median rests on
    // four values.
    std::vector<double> steady(fps.begin() + fpsWarmup, fps.begin() + fpsWarmup + fpsSamples);
    // Any count other than 2000 is filed under the 8000 metrics, here and for the CPU share below.
    samples[circles == 2000 ? Metric::Fps2000 : Metric::Fps8000].push_back(Summarize(steady)->median);
    // Each report counts the frames of its second.
    double frames = 0;
    for (std::size_t i = countedFrom; i < fps.size(); ++i)
        frames += fps[i];
    // With four reports of 60 there are 240 frames, and 480 ms of CPU time gives 2.0 ms a frame.
    // Without frames there is nothing to divide by.
    if (frames > 0)
        samples[circles == 2000 ? Metric::OwnCpuFrame2000 : Metric::OwnCpuFrame8000].push_back(ownCpuMs /
                                                                                               frames);
}

// Times the launcher's clean of a large cache folder, then rm -rf on an equal tree as the
// reference. The reference is taken only after a successful clean, so a failed one adds to neither
// sample list.
void MeasureClean(Desk& desk, const Program& launcher, Samples& samples, Samples& rmSamples, Notes& notes) {
    std::unique_ptr<Running> running = LaunchSignedIn(desk, launcher, "", notes);
    if (!running)
        return;
    if (!desk.AwaitProbe(
            "load", [](const ProbeRecord& r) { return IsPage(r, "/game/"); }, 30s)) {
        notes.Add(launcher.name + ": no game page for the clean; " + Desk::Failure(*running));
        return;
    }
    // The tree lies in the cache folder of this run's own profile, where its removal by the
    // launcher can be observed.
    std::filesystem::path tree = running->profile.Path() / "cache/yunzhan/Temporary Internet Files/bench";
    if (!MakeTree(tree)) {
        notes.Add(launcher.name + ": could not fill its cache folder");
        return;
    }
    desk.Settle(running->Pid());
    // Started after the files are made and the desk has settled, so that neither counts. The time
    // does include the click itself.
    auto start = std::chrono::steady_clock::now();
    if (!desk.ClickCleanButton(running->Pid())) {
        notes.Add(launcher.name + ": no game window to press the clean button of");
        return;
    }
    // Both must hold: the files are gone and the veil has left the window. Either one alone could
    // end the timing too early.
    bool done = desktop::WaitUntil(
        [&] { return !std::filesystem::exists(tree) && !desk.HasCleanerVeil(running->Pid()); }, 120s,
        "the clean");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!done) {
        notes.Add(launcher.name + ": the clean did not finish within 120 s; " + Desk::Failure(*running));
        return;
    }
    samples[Metric::Clean].push_back(seconds);

    // The game page keeps drawing behind the veil and takes its share of the two cores; rm -rf gets the same.
    desktop::TempDir reference("yunzhan-bench-rm");
    // `running` is still in scope here, so the launcher is held open during the reference. If
    // making the tree or rm fails, the reference gets no sample and the clean's own figure stays.
    if (MakeTree(reference.Path() / "bench"))
        if (std::optional<double> rm = TimeRemove(reference.Path() / "bench"))
            rmSamples[Metric::Clean].push_back(*rm);
}

} // namespace bench
