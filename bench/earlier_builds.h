#pragma once
// Earlier launcher builds to measure beside this one, from BENCH_YUNZHAN_BEFORE.

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct EarlierBuild {
    std::string label; // shown as "yunzhan (label)"
    std::filesystem::path binary;
};

// "path" or "label=path", several separated by ':'. An unlabelled build is "before", then "before 2" and on,
// so a single earlier build keeps the name earlier pages used.
std::vector<EarlierBuild> EarlierBuilds(const std::string& list);

} // namespace bench
