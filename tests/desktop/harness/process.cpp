/*
 * Starts child programs with their output sent to log files, follows them until they end, and
 * reads /proc to find and describe processes. Start forks and waits on a pipe until the exec has
 * succeeded or failed, so its caller learns of a missing program at once. Later calls go through
 * Reap, which collects the exit status once and stores it; the waiting and ending methods build on
 * that stored value. The process lookups each take a fresh snapshot of /proc and work on that.
 */
#include "process.h"

#include "platform/support/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace desktop {
namespace {

// An inherited entry is dropped when an extra one has the same key. The "=" is part of the
// comparison, so an extra DISPLAY leaves an inherited DISPLAY_NAME alone.
std::vector<std::string> MergedEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        bool replaced = false;
        for (const auto& [key, value] : extra) {
            if (text.starts_with(key + "=")) {
                replaced = true;
            }
        }
        if (!replaced) {
            merged.emplace_back(text);
        }
    }
    for (const auto& [key, value] : extra) {
        merged.push_back(key);
        merged.back().append("=").append(value);
    }
    return merged;
}

// The pointers lead into the given strings, which must stay alive and unchanged until exec. The
// closing null is how exec finds the end of the list.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(char* const* argv, char* const* envp, const char* outPath, const char* errPath,
                            const std::vector<int>& inheritFds, pid_t parent, int reportFd) {
    // With a group of its own, the child and its helpers can be signalled together without hitting
    // the test program.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, the death signal would never come. The changed
    // parent id reveals that, and the child gives up.
    if (getppid() != parent) {
        _exit(127);
    }
    int devNull = open("/dev/null", O_RDONLY);
    int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (devNull < 0 || out < 0 || err < 0) {
        int code = errno;
        (void)!write(reportFd, &code, sizeof code);
        _exit(127);
    }
    dup2(devNull, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // Clearing the descriptor flags removes close-on-exec, so these descriptors survive under the
    // same numbers.
    for (int fd : inheritFds) {
        fcntl(fd, F_SETFD, 0);
    }
    // A signal mask survives exec. Without this reset, a SIGTERM blocked in the forking thread
    // would stay blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execvpe(argv[0], argv, envp);
    // Reached only when exec failed; the errno value travels to Start through the pipe.
    int code = errno;
    (void)!write(reportFd, &code, sizeof code);
    _exit(127);
}

// A normal exit code passes through unchanged; death by SIGKILL, signal 9, gives 137.
int StatusFromWait(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status);
}

} // namespace

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

namespace {

struct ProcessStat {
    pid_t pid = 0;
    pid_t parent = 0;
    std::string name;
    char state = '?';
};

std::vector<ProcessStat> AllProcesses() {
    std::vector<ProcessStat> processes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        // /proc/<pid>/stat: pid (name) state ppid ...; the name may hold spaces and parentheses.
        const std::string stat = ReadFile(entry.path() / "stat");
        // The first "(" and the last ")" enclose the name: "42 (a (b) c) S 7" gives the name "a
        // (b) c", state S and parent 7. An entry whose stat cannot be read, such as a process that
        // has just ended, yields an empty text and is skipped here.
        const std::size_t open = stat.find('(');
        const std::size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        if (rest >> state >> ppid)
            processes.push_back({pid_t(std::atoi(stat.c_str())), ppid,
                                 stat.substr(open + 1, close - open - 1), state.empty() ? '?' : state[0]});
    }
    return processes;
}

} // namespace

std::vector<std::string> ChildProcessNames(pid_t parent) {
    std::vector<std::string> names;
    for (const ProcessStat& process : AllProcesses())
        if (process.parent == parent)
            names.push_back(process.name);
    return names;
}

// Searches a single snapshot with a stack of parents still to be expanded. Each process found is
// pushed in turn, so its own children are looked up later. The root itself is not in the result.
std::vector<ProcessEntry> DescendantProcesses(pid_t root) {
    const std::vector<ProcessStat> processes = AllProcesses();
    std::vector<ProcessEntry> found;
    std::vector<pid_t> parents{root};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        for (const ProcessStat& process : processes) {
            if (process.parent != parent)
                continue;
            found.push_back({process.pid, process.name, process.parent, process.state});
            parents.push_back(process.pid);
        }
    }
    return found;
}

std::string DescribeProcesses(const std::vector<ProcessEntry>& processes) {
    std::string text;
    for (const ProcessEntry& process : processes) {
        std::string command = ReadFile("/proc/" + std::to_string(process.pid) + "/cmdline");
        // The kernel separates the arguments in cmdline with null characters, which would garble a
        // message. A process that is gone by now gives an empty command.
        std::replace(command.begin(), command.end(), '\0', ' ');
        text += std::to_string(process.pid) + " (parent " + std::to_string(process.parent) + ", " +
                process.state + ") " + process.name + ": " + command.substr(0, 160) + "\n";
    }
    return text;
}

std::vector<pid_t> DescendantsNamed(pid_t root, const std::string& name) {
    std::vector<pid_t> found;
    for (const ProcessEntry& process : DescendantProcesses(root))
        if (process.name == name)
            found.push_back(process.pid);
    return found;
}

std::optional<pid_t> FindDescendant(pid_t root, const std::string& name) {
    const std::vector<pid_t> found = DescendantsNamed(root, name);
    return found.empty() ? std::nullopt : std::optional<pid_t>(found.front());
}

std::optional<Process> Process::Start(const ProcessSpec& spec, std::string& error) {
    if (spec.argv.empty()) {
        error = "no program given";
        return std::nullopt;
    }
    Process process;
    // Without a given name, the last part of the program path is used: "/usr/bin/weston" logs to
    // weston.out and weston.err.
    process.name = spec.name.empty() ? std::filesystem::path(spec.argv[0]).filename().string() : spec.name;
    process.stdoutPath = spec.logDir / (process.name + ".out");
    process.stderrPath = spec.logDir / (process.name + ".err");

    // Copies, pointer lists and path strings are all made before fork, because the child of a
    // threaded program must not allocate memory.
    std::vector<std::string> argv = spec.argv;
    std::vector<std::string> envp = MergedEnvironment(spec.environment);
    std::vector<char*> argvPointers = CStrings(argv);
    std::vector<char*> envpPointers = CStrings(envp);
    std::string outPath = process.stdoutPath.string();
    std::string errPath = process.stderrPath.string();

    // The child writes errno here if exec fails; a clean exec closes it and the read sees end of file.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    const platform::UniqueFd reportEnd(report[0]);
    platform::UniqueFd childsEnd(report[1]);
    pid_t parent = getpid();
    pid_t child = fork();
    if (child == 0) {
        ExecChild(argvPointers.data(), envpPointers.data(), outPath.c_str(), errPath.c_str(), spec.inheritFds,
                  parent, childsEnd.Get());
    }
    childsEnd.Reset(); // only the child may hold it open, so a clean exec reads as end of file
    if (child < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        return std::nullopt;
    }
    // Set the group from both sides, so a signal sent right after Start reaches it.
    setpgid(child, child);
    process.pid = child;
    int code = 0;
    ssize_t got;
    // Blocks until the child has reached exec or failed, so a returned Process is already running
    // the requested program. A signal arriving in between only restarts the read.
    do {
        got = read(reportEnd.Get(), &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof code)) {
        // The failed child is collected so that no zombie stays. Setting pid to -1 then keeps the
        // destructor from signalling a group that no longer exists.
        process.Reap(true);
        process.pid = -1;
        error = "cannot start " + spec.argv[0] + ": " + std::strerror(code);
        return std::nullopt;
    }
    return process;
}

Process::~Process() {
    if (pid > 0) {
        Terminate();
        KillGroupLeftovers();
    }
}

// The source is left with pid -1, so its destructor signals nothing and the child has a single
// owner.
Process::Process(Process&& other) noexcept
    : pid(std::exchange(other.pid, -1)), exitStatus(other.exitStatus), name(std::move(other.name)),
      stdoutPath(std::move(other.stdoutPath)), stderrPath(std::move(other.stderrPath)) {}

// Swapping hands the child held so far to the other object, whose destructor ends it.
Process& Process::operator=(Process&& other) noexcept {
    std::swap(pid, other.pid);
    std::swap(exitStatus, other.exitStatus);
    std::swap(name, other.name);
    std::swap(stdoutPath, other.stdoutPath);
    std::swap(stderrPath, other.stderrPath);
    return *this;
}

// Stores the status at most once. A collected pid must not be waited for again, so a known status
// returns early. Without blocking, a child that still runs leaves exitStatus empty.
void Process::Reap(bool block) {
    if (pid <= 0 || exitStatus) {
        return;
    }
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == pid) {
        exitStatus = StatusFromWait(status);
    }
}

bool Process::IsRunning() {
    Reap(false);
    return pid > 0 && !exitStatus;
}

// Polls, because waitpid has no timeout. An empty result means the child was still running at the
// end; a timeout of zero just asks for the current status.
std::optional<int> Process::WaitForExit(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (IsRunning() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    Reap(false);
    return exitStatus;
}

void Process::Signal(int signal) {
    if (pid > 0) {
        // A negative pid addresses the whole group; the second call reaches the child itself
        // whatever group it is in.
        kill(-pid, signal);
        kill(pid, signal);
    }
}

// A child that has already ended is not signalled; its stored status is returned. SIGKILL cannot
// be caught, so the blocking wait after it needs no timeout.
std::optional<int> Process::Terminate(std::chrono::milliseconds grace) {
    if (!IsRunning()) {
        return exitStatus;
    }
    Signal(SIGTERM);
    if (WaitForExit(grace)) {
        return exitStatus;
    }
    Signal(SIGKILL);
    Reap(true);
    return exitStatus;
}

void Process::KillGroupLeftovers() {
    // Helpers the program started (web processes, ...) stay in its group after it has ended.
    kill(-pid, SIGKILL);
}

std::string Process::Stdout() const {
    return ReadFile(stdoutPath);
}

std::string Process::Stderr() const {
    return ReadFile(stderrPath);
}

} // namespace desktop
