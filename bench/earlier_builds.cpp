/*
 * Turns a colon-separated list into labelled builds in list order, numbering those that carry no
 * label.
 */
#include "earlier_builds.h"

#include <sstream>

namespace bench {

std::vector<EarlierBuild> EarlierBuilds(const std::string& list) {
    std::vector<EarlierBuild> builds;
    int unlabelled = 0;
    std::istringstream entries(list);
    for (std::string entry; std::getline(entries, entry, ':');) {
        if (entry.empty())
            continue;
        const std::size_t equals = entry.find('=');
        // Only the first '=' splits, so "a=b=c" is label "a" and path "b=c"; a leading '=' gives
        // no label.
        if (equals != std::string::npos && equals > 0) {
            builds.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
            continue;
        }
        ++unlabelled;
        builds.push_back({unlabelled == 1 ? "before" : "before " + std::to_string(unlabelled), entry});
    }
    return builds;
}

} // namespace bench
