// Shared pieces of the cache cleaner's tests: a temporary folder with the launcher's XDG folders in it, files
// made and read by path, work run off the user-interface thread while the loop answers it, and a watchdog
// that ends a test that hangs.
#pragma once

#include "platform/model/message_loop.h"
#include "unit/loop_test_support.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cachetest {

namespace fs = std::filesystem;

inline bool Exists(const fs::path& path) {
    return fs::exists(fs::symlink_status(path));
}

inline void MakeFile(const fs::path& path, const std::string& text = "x", mode_t mode = 0644) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

inline mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end, read-only
// parts included.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "yunzhan-cache-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(root, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            if (!it->is_symlink())
                ::chmod(it->path().c_str(), 0755);
        fs::remove_all(root, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    fs::path root;
};

// Sets an environment variable for the lifetime of the object and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : variable(name) {
        if (const char* old = std::getenv(name))
            previous = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (previous)
            ::setenv(variable, previous->c_str(), 1);
        else
            ::unsetenv(variable);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* variable;
    std::optional<std::string> previous;
};

// Runs work on a thread of its own while this thread, the user-interface thread, runs the loop that answers
// it; a run that does not end in time ends the test program.
inline void RunOffUiThread(const std::function<void()>& work) {
    platform::DispatchPending(); // makes this thread the user-interface thread
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
        g_main_context_wakeup(nullptr);
    });
    const bool ended = looptest::RunLoopUntil([&] { return done.load(); });
    if (!ended) {
        std::fprintf(stderr, "work off the user-interface thread hangs\n");
        std::_Exit(1);
    }
    worker.join();
}

// The user and group a test drops to when it runs as root: rights are checked only for others.
inline constexpr uid_t unprivilegedId = 65534;

// Makes a folder under `parent` that the unprivileged user owns and can reach.
inline fs::path MakeUnprivilegedFolder(const fs::path& parent, const char* name) {
    ::chmod(parent.c_str(), 0711);
    fs::path folder = parent / name;
    fs::create_directory(folder);
    if (::geteuid() == 0 && ::chown(folder.c_str(), unprivilegedId, unprivilegedId) != 0)
        return {};
    return folder;
}

// Runs work in a forked child as the unprivileged user (when this runs as root) and gives the child's exit
// status: 0 when work returned true, 1 when it returned false, 2 when the rights could not be dropped. The
// child says on standard error what went wrong.
inline int RunUnprivileged(const std::function<bool()>& work) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(unprivilegedId) != 0 || ::setuid(unprivilegedId) != 0))
            std::_Exit(2);
        const bool passed = work();
        std::fflush(nullptr);
        std::_Exit(passed ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends the whole test program if it is not disarmed in time: a deadlock would otherwise hang the run.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit, const char* what) {
        guard = std::thread([this, limit, what] {
            std::unique_lock lock(mutex);
            if (!disarmed.wait_for(lock, limit, [this] { return done; })) {
                std::fprintf(stderr, "hung: %s\n", what);
                std::_Exit(1);
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        disarmed.notify_all();
        guard.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable disarmed;
    bool done = false;
    std::thread guard;
};

} // namespace cachetest
