#pragma once
// The figures the bench measures, and the summary of a figure's samples.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bench {

enum class Metric {
    Load,
    StartNetwork,
    StartWeb,
    StartRequest,
    SignIn,
    Pss,
    PssOwn,
    PssWeb,
    PssNetwork,
    PssOther,
    IdleLoginCpu,
    IdleGameCpu,
    WakeupsLogin,
    WakeupsGame,
    Fps2000,
    Fps8000,
    OwnCpuFrame2000,
    OwnCpuFrame8000,
    Clean,
};

struct MetricInfo {
    Metric metric;
    int figure;
    const char* label;
    const char* unit;
    bool higherIsBetter;
};

// In the order of the tables.
std::span<const MetricInfo> Metrics();
const MetricInfo& InfoOf(Metric metric);

struct Summary {
    double median = 0;
    double min = 0;
    double max = 0;
    int count = 0;
};
std::optional<Summary> Summarize(std::vector<double> samples);

using Samples = std::map<Metric, std::vector<double>>;

} // namespace bench
