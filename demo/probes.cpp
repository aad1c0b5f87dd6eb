/*
 * Keeps JSON records in memory, one list per kind, and joins a list into an array on demand;
 * records are stored unparsed, so callers must pass complete JSON.
 */
#include "probes.h"

#include <chrono>

double NowMilliseconds() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(now).count();
}

ProbeStore::ProbeStore(const std::string& logPath) {
    if (!logPath.empty()) {
        // If the file cannot be opened, log stays null and Add keeps records in memory only.
        log.reset(std::fopen(logPath.c_str(), "a"));
    }
}

void ProbeStore::Add(const std::string& kind, const std::string& record) {
    std::lock_guard lock(mutex);
    lists[kind].push_back(record);
    if (log && kind == "requests") {
        std::fprintf(log.get(), "%s\n", record.c_str());
        std::fflush(log.get());
    }
}

std::string ProbeStore::ListJson(const std::string& kind) const {
    std::lock_guard lock(mutex);
    std::string json = "[";
    auto found = lists.find(kind);
    if (found != lists.end()) {
        for (const std::string& record : found->second) {
            // A size above 1 means a record already follows the "[", so a comma is due.
            json += json.size() > 1 ? "," : "";
            json += record;
        }
    }
    return json + "]";
}

void ProbeStore::Reset() {
    std::lock_guard lock(mutex);
    // The log file keeps its lines.
    lists.clear();
}
