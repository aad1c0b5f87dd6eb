#pragma once
// The chart of the ratios, drawn by the bench itself as a PNG.

#include "report.h"

#include <filesystem>

namespace bench {

// One row per figure, one bar per peer: the subject's median over the peer's, with a line at 1.
bool DrawRatioChart(const Report& report, const std::filesystem::path& png);

} // namespace bench
