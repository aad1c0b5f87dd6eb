#pragma once
// What the doc says about the machine and the programs' versions.

#include <filesystem>
#include <optional>
#include <string>

namespace bench {

struct Machine {
    std::string cpu;
    int cores = 0;
    std::string memory;
    std::string kernel;
    std::string system;
};
Machine DescribeMachine();
// "1-minute 5-minute 15-minute" load averages.
std::string LoadAverage();
// The first line of a command's output that holds `holding`, up to a comma; empty if none does.
std::string CommandLine(const std::string& command, const std::string& holding);
// Size in bytes of a stripped copy of the file.
std::optional<long long> StrippedSize(const std::filesystem::path& file);

} // namespace bench
