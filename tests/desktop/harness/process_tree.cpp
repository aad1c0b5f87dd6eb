/*
 * Finds the processes of a given name below a root process by reading /proc once into a map and
 * climbing from each candidate towards its ancestors. Working from one snapshot keeps the parent
 * links of a search consistent with each other, though processes may end or start meanwhile.
 */
#include "process_tree.h"

#include "process.h"

#include <filesystem>
#include <map>
#include <sstream>

namespace desktop {

namespace {

struct ProcessEntry {
    pid_t parent = 0;
    std::string name;
};

std::map<pid_t, ProcessEntry> AllProcesses() {
    std::map<pid_t, ProcessEntry> processes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string file = entry.path().filename().string();
        // Only names made of digits are processes. Entries such as "self" would otherwise list the
        // calling process again.
        if (file.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // /proc/<pid>/stat: pid (name) state ppid ...; the name may hold spaces and parentheses.
        const std::string stat = ReadFile(entry.path() / "stat");
        const std::size_t open = stat.find('(');
        const std::size_t close = stat.rfind(')');
        // A process that ended since the listing gives an empty text and is left out.
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent)
            processes[pid_t(std::stol(file))] = {parent, stat.substr(open + 1, close - open - 1)};
    }
    return processes;
}

} // namespace

std::vector<pid_t> DescendantsNamed(pid_t root, const std::string& name) {
    const std::map<pid_t, ProcessEntry> processes = AllProcesses();
    std::vector<pid_t> found;
    for (const auto& [pid, entry] : processes) {
        if (entry.name != name)
            continue;
        // Walk up to the root; a chain that ends elsewhere is another program's.
        for (pid_t up = entry.parent; up > 1;) {
            // With root 10, child 20 and grandchild 30, the climb from 30 passes 20 and matches at
            // 10. The root itself is not compared with its own pid, so it is not reported.
            if (up == root) {
                found.push_back(pid);
                break;
            }
            // A parent absent from the snapshot gives 0, which ends the climb without a match.
            const auto parent = processes.find(up);
            up = parent == processes.end() ? 0 : parent->second.parent;
        }
    }
    return found;
}

} // namespace desktop
