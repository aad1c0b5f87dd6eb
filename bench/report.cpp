/*
 * Turns the samples of a run into medians, ratios, goals and printable tables. The constructor
 * adds a combined floor entry to the program list, and from then on it is looked up by name like a
 * measured program. Ratios, goals and summary cells go through SummaryOf, which returns nothing
 * for an absent program or figure; that gap ends up as "-" in a table or "not measured" in a goal.
 * Tables are built as a Grid first and then rendered as padded text or as Markdown, so both forms
 * share the same rows.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

namespace bench {

namespace {

const char floorBest[] = "floor (best)";
const char launcher[] = "yunzhan";

// `format` must take exactly one double. snprintf cuts a longer text to 63 characters instead of
// overrunning the buffer.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// For Metric::Load a median of 1.234 with a range of 1.2 to 1.31 gives "1.23 [1.20-1.31]"; the
// three numbers share the metric's rounding.
std::string Cell(const std::optional<Summary>& summary, Metric metric) {
    if (!summary)
        return "-";
    return FormatValue(summary->median, metric) + " [" + FormatValue(summary->min, metric) + "-" +
           FormatValue(summary->max, metric) + "]";
}

std::string Label(const MetricInfo& info) {
    std::string label = std::to_string(info.figure) + ". " + info.label;
    // An empty unit leaves the brackets out altogether.
    if (*info.unit)
        label += std::string(" (") + info.unit + ")";
    return label;
}

// Columns count characters, not bytes.
std::size_t Shown(const std::string& text) {
    std::size_t shown = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é" (C3 A9)
    // adds one. The bytes are read as unsigned char to keep values above 7F positive.
    for (unsigned char c : text)
        shown += (c & 0xC0) != 0x80;
    return shown;
}

std::string Pad(const std::string& text, std::size_t width) {
    std::size_t shown = Shown(text);
    // The comparison comes before the subtraction because size_t is unsigned: a text wider than
    // the column would otherwise ask for a huge run of spaces.
    return text + std::string(width > shown ? width - shown : 0, ' ');
}

std::string TextGrid(const Grid& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Rows may differ in length. Taking the maximum means `widths` grows with zeros for a
            // longer row and never shrinks for a shorter one, so widths[i] exists on the next
            // line.
            widths.resize(std::max(widths.size(), row.size()));
            widths[i] = std::max(widths[i], Shown(row[i]));
        }
    std::string out;
    for (const auto& row : rows) {
        // Two spaces beyond the widest cell keep neighbouring columns apart.
        for (std::size_t i = 0; i < row.size(); ++i)
            out += Pad(row[i], widths[i] + 2);
        out += "\n";
    }
    return out;
}

std::string MarkdownGrid(const Grid& rows) {
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += "|";
        for (const std::string& cell : rows[r])
            out += " " + cell + " |";
        out += "\n";
        // Markdown needs the separator line right after the heading row. The first column, the
        // labels, stays left-aligned; "---:" aligns the figures to the right.
        if (r == 0) {
            out += "|";
            for (std::size_t i = 0; i < rows[r].size(); ++i)
                out += i == 0 ? "---|" : "---:|";
            out += "\n";
        }
    }
    return out;
}

} // namespace

// Load and Clean are recorded in seconds, where whole numbers would hide the differences. A metric
// without a case here is rounded to a whole number, so 0.4 prints as "0"; a new metric with small
// values needs its own case.
std::string FormatValue(double value, Metric metric) {
    switch (metric) {
    case Metric::Load:
    case Metric::Clean:
        return Printf("%.2f", value);
    case Metric::Fps2000:
    case Metric::Fps8000:
    case Metric::OwnCpuFrame2000:
    case Metric::OwnCpuFrame8000:
        return Printf("%.1f", value);
    default:
        return Printf("%.0f", value);
    }
}

// The best floor is chosen figure by figure, so its values can come from different programs: with
// floor A at 1.2 s and 60 fps and floor B at 1.0 s and 55 fps, it takes the load time of B and the
// frame rate of A.
Report::Report(std::vector<ProgramResult> measured) : programs(std::move(measured)) {
    ProgramResult best{floorBest, {}, false, "no floor was measured"};
    for (const MetricInfo& info : Metrics()) {
        const ProgramResult* chosen = nullptr;
        std::optional<Summary> chosenSummary;
        for (const ProgramResult& program : programs) {
            if (!program.name.starts_with("floor") || !program.samples.contains(info.metric))
                continue;
            std::optional<Summary> summary = Summarize(program.samples.at(info.metric));
            // The comparison is strict, so on equal medians the earlier program stays chosen.
            bool better = summary &&
                          (!chosenSummary || (info.higherIsBetter ? summary->median > chosenSummary->median
                                                                  : summary->median < chosenSummary->median));
            if (better) {
                chosen = &program;
                chosenSummary = summary;
            }
        }
        // The chosen program's whole sample list is copied, so the range shown beside the best
        // median belongs to the same program. `chosen` points into `programs` and is not used
        // after the insert below, which may move the elements.
        if (chosen) {
            best.samples[info.metric] = chosen->samples.at(info.metric);
            best.measured = true;
        }
    }
    // The new entry goes in front of the first program that is not a floor, or at the end when
    // there is none. Without a measured floor nothing is inserted, and looking up the best floor
    // finds nothing.
    auto after = std::find_if(programs.begin(), programs.end(),
                              [](const ProgramResult& p) { return !p.name.starts_with("floor"); });
    if (best.measured)
        programs.insert(after, best);
}

// With duplicate names the first one wins. The pointer refers to the report's own vector and must
// not outlive the report.
const ProgramResult* Report::Find(const std::string& name) const {
    for (const ProgramResult& program : programs)
        if (program.name == name)
            return &program;
    return nullptr;
}

std::optional<Summary> Report::SummaryOf(const std::string& name, Metric metric) const {
    const ProgramResult* program = Find(name);
    if (!program || !program->samples.contains(metric))
        return std::nullopt;
    return Summarize(program->samples.at(metric));
}

std::string Report::Subject() const {
    const ProgramResult* subject = Find(launcher);
    // A launcher that is listed but was skipped does not count. The floor's name is returned even
    // if no floor was measured; its summaries are then empty and no ratios come out.
    return subject && subject->measured ? launcher : floorBest;
}

// Keeps the order of `programs`. The single floors stay peers even when the best floor is the
// subject.
std::vector<std::string> Report::Peers() const {
    std::vector<std::string> peers;
    for (const ProgramResult& program : programs)
        if (program.name != Subject() && program.measured)
            peers.push_back(program.name);
    return peers;
}

std::vector<Ratio> Report::Ratios() const {
    std::vector<Ratio> ratios;
    for (const MetricInfo& info : Metrics()) {
        std::optional<Summary> subject = SummaryOf(Subject(), info.metric);
        for (const std::string& peer : Peers()) {
            std::optional<Summary> other = SummaryOf(peer, info.metric);
            // A peer median of zero, as an idle figure can be, has no ratio, and the pair is left
            // out. Otherwise 1.2 s against a peer's 1.6 s gives 0.75.
            if (subject && other && other->median > 0)
                ratios.push_back({info.metric, peer, subject->median / other->median});
        }
    }
    return ratios;
}

std::vector<Goal> Report::Goals() const {
    std::vector<Goal> goals;
    auto median = [&](const std::string& name, Metric metric) -> std::optional<double> {
        std::optional<Summary> summary = SummaryOf(name, metric);
        return summary ? std::optional(summary->median) : std::nullopt;
    };
    // The bound is the peer's median times `factor` plus `offset`: a floor of 200 ms with factor 1
    // and offset 50 allows 250 ms. The launcher's own figures are used here, not Subject()'s, so
    // without them the goals stay "not measured".
    auto check = [&](std::string text, Metric metric, const std::string& peer, double factor, double offset,
                     bool atLeast) {
        std::optional<double> ours = median(launcher, metric);
        std::optional<double> theirs = median(peer, metric);
        Goal goal{std::move(text), std::nullopt, "not measured"};
        if (ours && theirs) {
            double bound = *theirs * factor + offset;
            // Compares the unrounded values, while the detail shows rounded ones: 1.104 against a
            // bound of 1.101 fails although both print as "1.10".
            goal.met = atLeast ? *ours >= bound : *ours <= bound;
            goal.detail = FormatValue(*ours, metric) + " vs " + (atLeast ? "at least " : "at most ") +
                          FormatValue(bound, metric);
        }
        goals.push_back(goal);
    };
    // Peer names are matched exactly by Find, so this text and "rm -rf" below must equal the names
    // the results carry; otherwise the goal reads "not measured".
    const std::string chromium = "chromium --app";
    check("1. login page at most 1.1 x the floor", Metric::Load, floorBest, 1.1, 0, false);
    check("1. login page at most 0.7 x chromium", Metric::Load, chromium, 0.7, 0, false);
    check("1. login page at most 0.9 x the floor, by overlapping its steps", Metric::Load, floorBest, 0.9, 0,
          false);
    check("1. login page no later than chromium", Metric::Load, chromium, 1, 0, false);
    check("2. sign-in to game page at most the floor + 50 ms", Metric::SignIn, floorBest, 1, 50, false);
    check("3. memory at most 1.1 x the floor with two views", Metric::Pss, floorBest, 1.1, 0, false);
    check("3. memory at most 0.75 x chromium with one page", Metric::Pss, chromium, 0.75, 0, false);
    check("4. idle CPU, login screen, no more than the floor", Metric::IdleLoginCpu, floorBest, 1, 0, false);
    check("4. idle CPU, game window, no more than the floor", Metric::IdleGameCpu, floorBest, 1, 0, false);
    // With the launcher as its own peer and factor 0 the bound is 0, so the goal is met by a
    // median of no wake-ups, and a missing figure still counts as not measured.
    check("4. no timer wake-ups of the launcher's own process, login idle", Metric::WakeupsLogin, launcher, 0,
          0, false);
    check("4. no timer wake-ups of the launcher's own process, game idle", Metric::WakeupsGame, launcher, 0,
          0, false);
    check("5. 2000 circles at least 0.95 x the floor", Metric::Fps2000, floorBest, 0.95, 0, true);
    check("5. 8000 circles at least 0.95 x the floor", Metric::Fps8000, floorBest, 0.95, 0, true);
    check("5. 8000 circles at least chromium", Metric::Fps8000, chromium, 1, 0, true);
    check("6. cache clean at most 1.1 x rm -rf", Metric::Clean, "rm -rf", 1.1, 0, false);
    return goals;
}

// Skipped programs keep their column, filled with "-", so the heading and the rows have equal
// length.
Grid Report::FigureRows(const std::string& corner) const {
    Grid rows{{corner}};
    for (const ProgramResult& program : programs)
        rows[0].push_back(program.name);
    for (const MetricInfo& info : Metrics()) {
        std::vector<std::string> row{Label(info)};
        for (const ProgramResult& program : programs)
            row.push_back(Cell(SummaryOf(program.name, info.metric), info.metric));
        rows.push_back(row);
    }
    return rows;
}

// After its first cell, `heading` must name the peers in the order of Peers(), because the cells
// below are filled in that order.
Grid Report::RatioRows(std::vector<std::string> heading, const std::string& higherIsBetter) const {
    Grid rows{std::move(heading)};
    const std::vector<std::string> peers = Peers();
    const std::vector<Ratio> ratios = Ratios();
    for (const MetricInfo& info : Metrics()) {
        std::vector<std::string> row{Label(info) + (info.higherIsBetter ? higherIsBetter : "")};
        for (const std::string& peer : peers) {
            auto found = std::find_if(ratios.begin(), ratios.end(), [&](const Ratio& r) {
                return r.metric == info.metric && r.peer == peer;
            });
            // Ratios() leaves out pairs it cannot divide, and those show as "-" here.
            row.push_back(found == ratios.end() ? "-" : Printf("%.2f", found->value));
        }
        rows.push_back(row);
    }
    return rows;
}

std::string Report::Table() const {
    return TextGrid(FigureRows("figure (median [min-max])"));
}

std::string Report::RatioTable() const {
    std::vector<std::string> heading{Subject() + " / peer"};
    for (const std::string& peer : Peers())
        heading.push_back(peer);
    return TextGrid(RatioRows(std::move(heading), " higher is better"));
}

std::string Report::MarkdownEachRun() const {
    Grid rows{{"figure"}};
    // The columns are fixed once, together with the heading, so that the rows below follow the
    // same order. Programs without samples get no column.
    std::vector<const ProgramResult*> measured;
    // The best floor is a choice among the floors' runs, not runs of its own.
    for (const ProgramResult& program : programs)
        if (!program.samples.empty() && program.name != floorBest) {
            measured.push_back(&program);
            rows[0].push_back(program.name);
        }
    for (const MetricInfo& info : Metrics()) {
        std::vector<std::string> row{Label(info)};
        for (const ProgramResult* program : measured) {
            auto found = program->samples.find(info.metric);
            std::string cell;
            // Joins the runs in sample order, for example "1.20 / 1.25 / 1.22".
            if (found != program->samples.end())
                for (double value : found->second)
                    cell += (cell.empty() ? "" : " / ") + FormatValue(value, info.metric);
            row.push_back(cell.empty() ? "-" : cell);
        }
        rows.push_back(row);
    }
    return MarkdownGrid(rows);
}

std::string Report::MarkdownTables() const {
    std::ostringstream out;
    out << "Medians, with [min-max] over the runs:\n\n" << MarkdownGrid(FigureRows("figure")) << "\n";
    std::vector<std::string> heading{"figure"};
    // Unlike the terminal table, each heading names both sides, as in "yunzhan / chromium --app",
    // so a column can be read on its own.
    for (const std::string& peer : Peers())
        heading.push_back(Subject() + " / " + peer);
    out << "Ratios of the medians, " << Subject() << " over each peer:\n\n"
        << MarkdownGrid(RatioRows(std::move(heading), ", higher is better"));
    return out.str();
}

} // namespace bench
