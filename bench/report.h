#pragma once
// The tables of a run: medians with their range per program, ratios to each peer, and the goals.

#include "metrics.h"

#include <optional>
#include <string>
#include <vector>

namespace bench {

// A table's cells, row by row; the first row is the heading.
using Grid = std::vector<std::vector<std::string>>;

struct ProgramResult {
    std::string name;
    Samples samples;
    bool measured = true; // false: skipped, `skipReason` says why
    std::string skipReason;
};

struct Ratio {
    Metric metric;
    std::string peer;
    double value; // subject's median over the peer's
};

struct Goal {
    std::string text;
    std::optional<bool> met; // nothing when a figure is missing
    std::string detail;
};

class Report {
public:
    // Adds "floor (best)": per figure, the better median of the programs named "floor ...".
    explicit Report(std::vector<ProgramResult> programs);

    const std::vector<ProgramResult>& Programs() const { return programs; }
    const ProgramResult* Find(const std::string& name) const;
    std::optional<Summary> SummaryOf(const std::string& program, Metric metric) const;
    // The program the ratios are about: the launcher when it was measured, else the floor.
    std::string Subject() const;
    std::vector<std::string> Peers() const;
    std::vector<Ratio> Ratios() const;
    std::vector<Goal> Goals() const;

    std::string Table() const;      // plain text, for the terminal
    std::string RatioTable() const; // plain text
    std::string MarkdownTables() const;
    // Every run's figure for each program, in the order the runs were made, so the spread shows.
    std::string MarkdownEachRun() const;

private:
    // A row a figure, with its summary for each program.
    Grid FigureRows(const std::string& corner) const;
    // A row a figure, with the subject's ratio to each peer; `higherIsBetter` marks the figures it applies
    // to.
    Grid RatioRows(std::vector<std::string> heading, const std::string& higherIsBetter) const;

    std::vector<ProgramResult> programs;
};

std::string FormatValue(double value, Metric metric);

} // namespace bench
