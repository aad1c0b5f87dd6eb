#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

using namespace std::chrono_literals;

struct ProcessSpec {
    std::vector<std::string> argv;
    // Added to (or replacing in) the test's own environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // stdout and stderr go to <logDir>/<name>.out and <name>.err; the folder must exist.
    std::filesystem::path logDir;
    std::string name;
    // Descriptors the child keeps open under the same numbers (e.g. Xvfb's -displayfd pipe).
    std::vector<int> inheritFds;
};

// A child program in a process group of its own, ended with its whole group when this object goes.
// The child also gets SIGTERM if the test program dies first, so no X server outlives a killed test.
class Process {
public:
    static std::optional<Process> Start(const ProcessSpec& spec, std::string& error);

    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;

    pid_t Pid() const { return pid; }
    const std::string& Name() const { return name; }
    bool IsRunning();
    // Exit status once it has ended: the code it exited with, or 128 + the signal that killed it.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    // SIGTERM to the group, SIGKILL after the grace period; returns the exit status.
    std::optional<int> Terminate(std::chrono::milliseconds grace = 3s);
    void Signal(int signal);

    std::filesystem::path StdoutPath() const { return stdoutPath; }
    std::filesystem::path StderrPath() const { return stderrPath; }
    std::string Stdout() const;
    std::string Stderr() const;

private:
    Process() = default;
    void Reap(bool block);
    void KillGroupLeftovers();

    pid_t pid = -1;
    std::optional<int> exitStatus;
    std::string name;
    std::filesystem::path stdoutPath;
    std::filesystem::path stderrPath;
};

std::string ReadFile(const std::filesystem::path& path);

// The names (as the kernel keeps them, at most 15 characters) of the processes whose parent is `parent`.
std::vector<std::string> ChildProcessNames(pid_t parent);

struct ProcessEntry {
    pid_t pid = 0;
    std::string name; // at most 15 characters, as the kernel keeps it
    pid_t parent = 0;
    char state = '?'; // R, S, Z and so on, from /proc/<pid>/stat
};
// One line per process: pid, parent, state, name and command line, for a failure message.
std::string DescribeProcesses(const std::vector<ProcessEntry>& processes);
// Every process below `root`: children, their children and so on (a sandbox starts the web engine's
// processes one level down).
std::vector<ProcessEntry> DescendantProcesses(pid_t root);
// Descendants of `root` whose kernel name (at most 15 characters) is `name`.
std::vector<pid_t> DescendantsNamed(pid_t root, const std::string& name);
// The first descendant of `root` with that kernel name.
std::optional<pid_t> FindDescendant(pid_t root, const std::string& name);

} // namespace desktop
