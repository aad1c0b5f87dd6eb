/*
 * Polls /proc/loadavg and holds the caller back until the 1-minute figure drops under a threshold
 * or a deadline passes.
 */
#include "quiet_machine.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {

std::optional<double> OneMinuteLoad(const std::string& loadavgText) {
    const char* begin = loadavgText.c_str();
    char* end = nullptr;
    const double load = std::strtod(begin, &end);
    // strtod leaves `end` at `begin` when it converts nothing, which tells an empty text from a
    // real load of 0.
    if (end == begin)
        return std::nullopt;
    return load;
}

bool WaitForQuietMachine(double threshold, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::ifstream file("/proc/loadavg");
        std::ostringstream text;
        text << file.rdbuf();
        const std::optional<double> load = OneMinuteLoad(text.str());
        if (load && *load < threshold)
            return true;
        // Tested after the reading, so even a limit of zero gets one look at the load.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::fprintf(stderr, "waiting for a quiet machine: load average %.2f, below %.2f wanted\n",
                     load.value_or(-1), threshold);
        // The load average itself moves over a minute: reading it more often tells nothing new.
        std::this_thread::sleep_for(std::chrono::seconds(10));
    }
}

} // namespace bench
