/*
 * Holds the fixed table that gives each metric its figure number, label, unit and direction, and
 * reduces a metric's samples to median, range and count. The table is the one source for both
 * lookups: callers walk it in order through a span or fetch a single row by its metric. Summaries
 * don't depend on the table.
 */
#include "metrics.h"

#include <algorithm>
#include <array>

namespace bench {

namespace {

// Row order is table order. Every Metric value needs a row here, because InfoOf dereferences its
// search result without a check.
constexpr std::array metrics = {
    MetricInfo{Metric::Load, 1, "start to login page", "s", false},
    MetricInfo{Metric::StartNetwork, 1, "start: network process started", "ms", false},
    MetricInfo{Metric::StartWeb, 1, "start: first web process started", "ms", false},
    MetricInfo{Metric::StartRequest, 1, "start: login page's request at the site", "ms", false},
    MetricInfo{Metric::SignIn, 2, "sign-in to game page", "ms", false},
    MetricInfo{Metric::Pss, 3, "memory, game open (PSS)", "MB", false},
    MetricInfo{Metric::PssOwn, 3, "memory: the program's own process", "MB", false},
    MetricInfo{Metric::PssWeb, 3, "memory: web content processes", "MB", false},
    MetricInfo{Metric::PssNetwork, 3, "memory: network process", "MB", false},
    MetricInfo{Metric::PssOther, 3, "memory: other processes", "MB", false},
    MetricInfo{Metric::IdleLoginCpu, 4, "idle CPU, login, 10 s", "ms", false},
    MetricInfo{Metric::IdleGameCpu, 4, "idle CPU, game window, 10 s", "ms", false},
    MetricInfo{Metric::WakeupsLogin, 4, "main-thread wake-ups, login, 10 s", "", false},
    MetricInfo{Metric::WakeupsGame, 4, "main-thread wake-ups, game, 10 s", "", false},
    MetricInfo{Metric::Fps2000, 5, "canvas, 2000 circles", "fps", true},
    MetricInfo{Metric::Fps8000, 5, "canvas, 8000 circles", "fps", true},
    MetricInfo{Metric::OwnCpuFrame2000, 5, "canvas, 2000: own process's CPU a frame", "ms", false},
    MetricInfo{Metric::OwnCpuFrame8000, 5, "canvas, 8000: own process's CPU a frame", "ms", false},
    MetricInfo{Metric::Clean, 6, "cache clean, 100 000 files", "s", false},
};

} // namespace

// The table has static lifetime, so the span and the references from InfoOf stay valid for the
// whole run.
std::span<const MetricInfo> Metrics() {
    return metrics;
}

const MetricInfo& InfoOf(Metric metric) {
    return *std::find_if(metrics.begin(), metrics.end(),
                         [&](const MetricInfo& info) { return info.metric == metric; });
}

// Takes the samples by value, so sorting leaves the caller's order alone.
std::optional<Summary> Summarize(std::vector<double> samples) {
    if (samples.empty())
        return std::nullopt;
    std::sort(samples.begin(), samples.end());
    std::size_t n = samples.size();
    // An even count averages the middle two: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. An odd
    // count takes the middle one: 5, 1, 3 gives 3.
    double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return Summary{median, samples.front(), samples.back(), int(n)};
}

} // namespace bench
