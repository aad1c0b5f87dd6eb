#pragma once
// What the pages and the requests told the server, kept for tests and benchmarks to read as JSON.

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Milliseconds since the Unix epoch, with a fraction, so benchmarks can compare with their own clocks.
double NowMilliseconds();

class ProbeStore {
public:
    // Request records also go to this file, one JSON object a line; empty means no file.
    explicit ProbeStore(const std::string& logPath);

    // kind: "requests", "external", "fps", "load", "keys"; record: one JSON object.
    void Add(const std::string& kind, const std::string& record);
    std::string ListJson(const std::string& kind) const;
    void Reset();

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    mutable std::mutex mutex;
    std::map<std::string, std::vector<std::string>> lists;
    std::unique_ptr<std::FILE, FileCloser> log;
};
