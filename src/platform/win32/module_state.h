// What the module calls keep: the resource handles found so far, the GDI+ tokens handed out, and what a test
// set in place of the built-in resources and libraries.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct HRSRC__;

namespace platform {

struct ModuleState {
    ModuleState();
    ModuleState(const ModuleState&) = delete;
    ModuleState& operator=(const ModuleState&) = delete;
    ~ModuleState();

    // Found resources are handles for the life of the platform, as the system's are for the process.
    std::map<std::pair<int, std::uintptr_t>, std::unique_ptr<HRSRC__>> found;
    std::map<std::pair<int, int>, std::vector<std::uint8_t>> overrides;
    std::set<std::u16string> unavailable;
    bool gdiplusStartupFails = false;
    std::uintptr_t nextGdiplusToken = 1;
};

} // namespace platform
