#pragma once
// What the kernel says about a program and the processes it started: the tree, memory, CPU, wake-ups.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Fields of /proc/<pid>/stat; the command name may hold spaces and parentheses.
struct StatFields {
    pid_t ppid = 0;
    pid_t pgrp = 0;
    long long cpuTicks = 0;              // utime + stime of every thread
    std::optional<long long> startTicks; // clock ticks after boot when it started
};
std::optional<StatFields> ParseStat(std::string_view text);
// A "Name:   123 kB" (or plain count) line's number, e.g. "Pss:" of smaps_rollup.
std::optional<long long> FieldValue(std::string_view text, std::string_view name);

// The root, its descendants, and anything else still in its process group (helpers that re-parented).
std::vector<pid_t> ProcessTree(pid_t root);
// Sum of the proportional set sizes, in kB; processes that ended meanwhile count nothing.
long long TreePssKb(const std::vector<pid_t>& pids);

// What a process of a browser-like program does, from its kernel name and command line: WebKit's and
// chromium's web content and network processes; everything else is Other.
enum class ProcessRole { WebContent, Network, Other };
ProcessRole RoleOf(std::string_view name, std::string_view commandLine);
struct MemoryByRole {
    long long ownKb = 0; // the program's own process
    long long webKb = 0;
    long long networkKb = 0;
    long long otherKb = 0;
};
MemoryByRole TreePssByRole(pid_t root);
// How long after `root` the first process of the tree with that role started, in ms (the kernel counts
// in clock ticks, 10 ms here); none when there is none.
std::optional<double> FirstStartedAfterRootMs(pid_t root, ProcessRole role);
// CPU time of the processes, in milliseconds.
double TreeCpuMs(const std::vector<pid_t>& pids);
// Times the process's main thread (its event loop, its timers) went to sleep and woke again so far.
long long MainThreadWakeups(pid_t pid);

} // namespace bench
