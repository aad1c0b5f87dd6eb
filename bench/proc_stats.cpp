/*
 * Measures a program and its helper processes from /proc: memory, CPU time, start times and
 * wake-ups. ProcessTree finds the processes belonging to a root, and the other functions either
 * take that list or build it themselves from the root. Each call reads /proc afresh and keeps no
 * state, so processes may come and go between reads; one that has gone reads as empty text and is
 * skipped or counts as zero. CPU and wake-up figures are running totals, so a span of time needs
 * two readings and their difference.
 */
#include "proc_stats.h"

#include "platform/support/unique_fd.h"

#include <dirent.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace bench {

namespace {

std::string ReadProc(pid_t pid, const char* file) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<pid_t> AllPids() {
    std::vector<pid_t> pids;
    platform::UniqueDir proc(opendir("/proc"));
    if (!proc)
        return pids;
    while (dirent* entry = readdir(proc.get())) {
        pid_t pid = 0;
        const char* name = entry->d_name;
        auto [end, error] = std::from_chars(name, name + std::char_traits<char>::length(name), pid);
        // The whole name must be a number, which passes over entries such as "self" and "meminfo".
        if (error == std::errc() && *end == '\0')
            pids.push_back(pid);
    }
    return pids;
}

} // namespace

std::optional<StatFields> ParseStat(std::string_view text) {
    // The name in parentheses may itself hold spaces and parentheses, so the last ')' is the one
    // that ends it: in "7 (a) b) S 1" the state is S.
    std::size_t close = text.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    // After the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime.
    std::istringstream rest{std::string(text.substr(close + 1))};
    std::string state;
    long long values[12] = {};
    rest >> state;
    for (long long& value : values)
        rest >> value;
    if (!rest)
        return std::nullopt;
    // Indexes 0 and 1 are ppid and pgrp; 10 and 11 are utime and stime, summed as the process's
    // own CPU time.
    StatFields fields{pid_t(values[0]), pid_t(values[1]), values[10] + values[11], std::nullopt};
    // Then cutime cstime priority nice num_threads itrealvalue starttime.
    long long later[7] = {};
    for (long long& value : later)
        rest >> value;
    // Text that ends before starttime still gives the other fields, with no start time.
    if (rest)
        fields.startTicks = later[6];
    return fields;
}

std::optional<long long> FieldValue(std::string_view text, std::string_view name) {
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        // The name must begin a line. Otherwise "Pss:" would match inside "SwapPss:", and
        // "voluntary_ctxt_switches:" inside "nonvoluntary_ctxt_switches:".
        if (at != 0 && text[at - 1] != '\n')
            continue;
        std::size_t digits = text.find_first_not_of(" \t", at + name.size());
        long long value = 0;
        auto [end, error] = std::from_chars(text.data() + digits, text.data() + text.size(), value);
        if (digits != std::string_view::npos && error == std::errc())
            return value;
    }
    return std::nullopt;
}

std::vector<pid_t> ProcessTree(pid_t root) {
    std::optional<StatFields> rootStat = ParseStat(ReadProc(root, "stat"));
    if (!rootStat)
        return {};
    std::multimap<pid_t, pid_t> children;
    std::set<pid_t> tree{root};
    for (pid_t pid : AllPids()) {
        std::optional<StatFields> stat = ParseStat(ReadProc(pid, "stat"));
        if (!stat)
            continue;
        children.emplace(stat->ppid, pid);
        // Group members are added even when their parent has ended and they no longer descend from
        // the root. This holds only if the root leads its group; otherwise the group may contain
        // unrelated processes, such as whatever started the root.
        if (stat->pgrp == rootStat->pgrp && rootStat->pgrp == root)
            tree.insert(pid);
    }
    // Follows parent links down from the root, so grandchildren are found even if they moved to
    // another process group.
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        pid_t parent = pending.back();
        pending.pop_back();
        auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            tree.insert(it->second);
            pending.push_back(it->second);
        }
    }
    return {tree.begin(), tree.end()};
}

// PSS divides each shared page among the processes using it, so adding processes up doesn't count
// shared memory several times.
long long TreePssKb(const std::vector<pid_t>& pids) {
    long long total = 0;
    for (pid_t pid : pids)
        total += FieldValue(ReadProc(pid, "smaps_rollup"), "Pss:").value_or(0);
    return total;
}

ProcessRole RoleOf(std::string_view name, std::string_view commandLine) {
    // The kernel cuts process names to 15 characters, hence the shortened WebKit names. Chromium's
    // processes are told apart by their arguments instead.
    if (name == "WebKitWebProces" || commandLine.find("--type=renderer") != std::string_view::npos)
        return ProcessRole::WebContent;
    if (name == "WebKitNetworkPr" ||
        commandLine.find("network.mojom.NetworkService") != std::string_view::npos)
        return ProcessRole::Network;
    return ProcessRole::Other;
}

namespace {

ProcessRole RoleOfProcess(pid_t pid) {
    std::string name = ReadProc(pid, "comm");
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return RoleOf(name, ReadProc(pid, "cmdline"));
}

} // namespace

MemoryByRole TreePssByRole(pid_t root) {
    MemoryByRole memory;
    for (pid_t pid : ProcessTree(root)) {
        const long long kb = TreePssKb({pid});
        // The root counts as the program's own process whatever its name, so its role is never
        // looked up.
        if (pid == root) {
            memory.ownKb += kb;
            continue;
        }
        switch (RoleOfProcess(pid)) {
        case ProcessRole::WebContent:
            memory.webKb += kb;
            break;
        case ProcessRole::Network:
            memory.networkKb += kb;
            break;
        case ProcessRole::Other:
            memory.otherKb += kb;
            break;
        }
    }
    return memory;
}

// Sees only processes still running at the time of the call; a helper that has already ended can't
// be the first.
std::optional<double> FirstStartedAfterRootMs(pid_t root, ProcessRole role) {
    const std::optional<StatFields> rootStat = ParseStat(ReadProc(root, "stat"));
    if (!rootStat || !rootStat->startTicks)
        return std::nullopt;
    std::optional<long long> first;
    for (pid_t pid : ProcessTree(root)) {
        if (pid == root || RoleOfProcess(pid) != role)
            continue;
        const std::optional<StatFields> stat = ParseStat(ReadProc(pid, "stat"));
        if (stat && stat->startTicks && (!first || *stat->startTicks < *first))
            first = stat->startTicks;
    }
    if (!first)
        return std::nullopt;
    // Start times are in clock ticks, which limits the precision: at 100 ticks a second, a
    // difference of 37 is 370 ms, in steps of 10.
    return double(*first - *rootStat->startTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double TreeCpuMs(const std::vector<pid_t>& pids) {
    long long ticks = 0;
    for (pid_t pid : pids)
        if (std::optional<StatFields> stat = ParseStat(ReadProc(pid, "stat")))
            ticks += stat->cpuTicks;
    return double(ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

long long MainThreadWakeups(pid_t pid) {
    // Each sleep the thread wakes from ends in one voluntary switch; preemption is not a wake-up.
    return FieldValue(ReadProc(pid, "status"), "voluntary_ctxt_switches:").value_or(0);
}

} // namespace bench
