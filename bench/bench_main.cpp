// yunzhan-bench [--runs N] [--doc FILE] [--only NAME,...] [--steps N,...]: the launcher against the floor,
// surf and chromium on one desktop and one demo site, interleaved; prints the tables and writes the doc and
// chart.
// --steps 1,3 measures only those of the five steps (1 journey, 2 idle, 3 2000 and 4 8000 circles, 5 the
// cache clean), for a quick look.

#include "chart.h"
#include "desk.h"
#include "earlier_builds.h"
#include "machine.h"
#include "private_network.h"
#include "quiet_machine.h"
#include "report.h"
#include "scenarios.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

namespace {

using namespace bench;

// Settings taken first from the environment and then from the command line, so --runs wins over
// BENCH_RUNS. ParseOptions hands them out only after the checks on run count and step numbers have
// passed, so main uses them without testing them again.
struct Options {
    int runs = 3;
    std::filesystem::path doc;
    std::string only;
    // Indexed from 0 while the command line counts from 1: steps[0] is the journey and steps[4]
    // the cache clean. The size must stay 5, because main indexes it directly.
    std::vector<bool> steps = std::vector<bool>(5, true);
    bool replace = false; // a busy run rewrites the page too
};

// Reads the command line as name and value pairs. An unknown name, a name without its value, a
// step outside 1 to 5 or a run count below 1 gives nullopt, which main answers with the usage text
// and exit status 2.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    // atoi turns text that is no number into 0, so BENCH_RUNS=abc ends in the refusal at the
    // bottom unless a later --runs puts a good count in its place.
    if (const char* runs = std::getenv("BENCH_RUNS"); runs && *runs)
        options.runs = std::atoi(runs);
    // An empty value and "0" both leave this off; other text turns it on. There is no command-line
    // option for it.
    if (const char* replace = std::getenv("BENCH_REPLACE");
        replace && *replace && std::string(replace) != "0")
        options.replace = true;
    // Stops before a name that has no value after it. With "--runs 5 --doc" argc is 4: the pair at
    // 1 is read, 3 + 1 < 4 fails, and the parity check after the loop refuses the line.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        if (name == "--runs")
            options.runs = std::atoi(argv[i + 1]);
        else if (name == "--doc")
            options.doc = argv[i + 1];
        else if (name == "--only")
            options.only = argv[i + 1];
        else if (name == "--steps") {
            // All steps are switched off first, so the list replaces the default instead of adding
            // to it: "1,3" leaves true, false, true, false, false.
            options.steps.assign(5, false);
            std::istringstream list(argv[i + 1]);
            for (std::string step; std::getline(list, step, ',');) {
                const int number = std::atoi(step.c_str());
                // Text that is no number becomes 0 in atoi and is refused here along with real
                // numbers out of range, so "1,x" and "1,,3" both fail. The check also guards the
                // index below, which has no bounds test.
                if (number < 1 || number > 5)
                    return std::nullopt;
                options.steps[std::size_t(number - 1)] = true;
            }
        } else
            return std::nullopt;
    }
    // argv[0] counts too, so complete pairs make argc odd; an even count means a name was left
    // without its value.
    if (argc % 2 == 0 || options.runs < 1)
        return std::nullopt;
    return options;
}

// Asks the kernel whether this process may execute the path, so a file that is absent and one
// without the execute permission are treated alike: the candidate is skipped.
bool Executable(const std::filesystem::path& path) {
    return access(path.c_str(), X_OK) == 0;
}

// A program that could take part, with the outcome of looking for its binary. Missing ones stay in
// the list so that main can report the reason beside the figures.
struct Candidate {
    Program program;
    std::string missing; // why it is skipped; empty when it runs
};

// Builds the list in a fixed order, which main keeps for its results and for the first run's
// turns. The names are more than labels: --only matches against them and main finds a program's
// samples by them, so they have to be distinct.
std::vector<Candidate> Candidates() {
    std::vector<Candidate> candidates;
    // The binary is checked once, as the program is added. The hint becomes the end of a sentence
    // that starts with the path, such as "/usr/bin/surf is missing (...)".
    auto add = [&](const Program& program, const std::string& hint) {
        candidates.push_back(
            {program, Executable(program.binary) ? "" : program.binary.string() + " " + hint});
    };
    // The three floor entries share one binary and differ only in the environment pairs, which
    // Desk::Launch appends to the ones it sets itself.
    add({"floor (default)", Kind::Floor, BENCH_FLOOR, {}}, "is not built");
    add({"floor (DMABUF off)", Kind::Floor, BENCH_FLOOR, {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
        "is not built");
    add({"floor (sandbox)",
         Kind::Floor,
         BENCH_FLOOR,
         {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}, {"BENCH_FLOOR_SANDBOX", "1"}}},
        "is not built");
    add({"surf", Kind::Surf, "/usr/bin/surf", {}}, "is missing (scripts/install-bench-deps.sh)");
    add({"chromium --app", Kind::Chromium, "/usr/bin/chromium", {}},
        "is missing (scripts/install-bench-deps.sh)");
    add({"yunzhan", Kind::Yunzhan, BENCH_YUNZHAN, {}}, "is not built");
    // Changes measured side by side: launchers built without them, with the same demo certificate.
    if (const char* before = std::getenv("BENCH_YUNZHAN_BEFORE"); before && *before)
        for (const EarlierBuild& build : EarlierBuilds(before))
            add({"yunzhan (" + build.label + ")", Kind::Yunzhan, build.binary, {}}, "is not built");
    return candidates;
}

// Formatted from gmtime, so the text agrees with its "UTC" whatever time zone the machine is set
// to.
std::string Today() {
    std::time_t now = std::time(nullptr);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    return text;
}

// Makes one row of the size table. The size is divided by 1024 and rounded to whole KiB, so
// 1,536,000 bytes shows as 1500 KiB.
std::string SizeLine(const char* what, const std::filesystem::path& file) {
    // Being there is enough, since a shared library need not carry the execute permission. When
    // StrippedSize itself yields nothing, the row also falls back to "not built".
    std::optional<long long> size =
        Executable(file) || std::filesystem::exists(file) ? StrippedSize(file) : std::nullopt;
    char text[256];
    if (size)
        std::snprintf(text, sizeof text, "| %s | `%s` | %.0f KiB |", what, file.filename().c_str(),
                      double(*size) / 1024.0);
    else
        std::snprintf(text, sizeof text, "| %s | `%s` | not built |", what, file.filename().c_str());
    return text;
}

// What the run says about itself next to the figures. main fills it as it goes: the skipped
// programs before measuring, the notes during it, the closing load and the minutes after it.
// WriteDoc only reads it.
struct RunInfo {
    int runs = 0;
    std::string started;
    std::string loadBefore;
    std::string loadAfter;
    double minutes = 0;
    bool busy = false; // the machine never became quiet before the run
    std::vector<std::string> skipped;
    Notes notes;
};

// Writes the whole page anew, because opening the stream empties an existing file. The caller has
// to create the folder first and decide whether a busy run may replace the page; nothing here
// checks either.
void WriteDoc(const std::filesystem::path& doc, const std::filesystem::path& chart, const Report& report,
              const RunInfo& run) {
    Machine machine = DescribeMachine();
    std::ofstream out(doc);
    // The image link carries just the chart's file name, so the chart must lie in the same folder
    // as the page. std::fixed at the end of this statement prepares the minutes that follow.
    out << "# Performance\n\n"
        << "What a player feels, measured by `make bench` against a bare WebKitGTK window (the floor), "
           "`surf` "
           "and `chromium --app`, side by side in one interleaved run on one demo site. This page is written "
           "by "
           "the bench; the numbers below are its last run.\n\n"
        << "![" << report.Subject() << " over each peer](" << chart.filename().string() << ")\n\n"
        << "## Last run\n\n"
        << "- " << run.started << ", " << run.runs << " run(s) of every figure, " << std::fixed;
    // Together with std::fixed this prints one decimal, so 12.345 minutes reads 12.3. Both
    // settings stay on the stream for later floating-point values.
    out.precision(1);
    out << run.minutes << " minutes.\n"
        << "- Load average before " << run.loadBefore << ", after " << run.loadAfter << " (" << machine.cores
        << " cores";
    out << (run.busy ? "; **busy**: the machine did not become quiet within the wait, so times and frame "
                       "rates carry the noise of its other work"
                     : "")
        << ").\n";
    for (const std::string& skipped : run.skipped)
        out << "- Skipped: " << skipped << "\n";
    for (const std::string& note : run.notes.lines)
        out << "- " << note << "\n";
    out << "\n"
        << report.MarkdownTables() << "\n"
        << "Each run, in the order they were made:\n\n"
        << report.MarkdownEachRun() << "\n";

    std::vector<Goal> goals = report.Goals();
    // A goal has three outcomes: met, missed, or no verdict at all, which is shown as "-". The
    // optional must be tested before it is dereferenced, hence the nested choice.
    out << "### Goals\n\n| goal | met | median |\n|---|---|---|\n";
    for (const Goal& goal : goals)
        out << "| " << goal.text << " | " << (goal.met ? (*goal.met ? "yes" : "**no**") : "-") << " | "
            << goal.detail << " |\n";
    // The sizes are taken from the files on disk as the page is written, so this section is filled
    // whatever --only or --steps selected.
    out << "\n### 7. Size on disk, stripped\n\n| program | file | size |\n|---|---|---:|\n"
        << SizeLine("the launcher", BENCH_YUNZHAN) << "\n"
        << SizeLine("its web-process extension",
                    std::filesystem::path(BENCH_WEBEXT_DIR) / "libyunzhan-webext.so")
        << "\n"
        << SizeLine("the floor (for scale)", BENCH_FLOOR) << "\n\n";

    out << "What the profiles behind these figures found, what was changed for them and what it gained: "
           "[performance-findings.md](performance-findings.md).\n\n";

    // The absence of /dev/dri is what counts as having no GPU here.
    out << "## The machine\n\n"
        << "- " << machine.cpu << ", " << machine.cores << " cores, " << machine.memory << " memory"
        << (std::filesystem::exists("/dev/dri") ? "" : ", no GPU") << "\n"
        << "- " << machine.system << ", " << machine.kernel << "\n"
        << "- WebKitGTK " << BENCH_WEBKIT_VERSION << " (webkit2gtk-4.1); "
        << CommandLine("/usr/bin/surf -v", "surf") << "; "
        << CommandLine("/usr/bin/chromium --version", "Chromium") << "\n"
        << "- Xvfb 1280 x 800 x 24 with openbox, xcompmgr and trayer, as the desktop tests use\n\n";

    // This prose is fixed text with the measuring constants written in by hand, such as the 10 s
    // window, the 100 000 files and the 0.5 load limit. Nothing ties it to the code that measures,
    // so a change there must be repeated here or the page will describe another method.
    out << "## How each figure is measured\n\n"
        << "Every program is started once on the login page, unmeasured, so none pays alone for cold disk "
           "and "
           "font caches. Then every program is started fresh for each measurement, with empty `HOME` and XDG "
           "folders, and "
           "ended "
           "with its whole process group. Runs go round the programs in turn (the order rotates each run), "
           "so "
           "a busy moment of the machine falls on all of them.\n\n"
        << "1. **Start to login page**: from just before the program is started to the login page's load "
           "event "
           "as the demo site receives it (`/probe/load`; both clocks are the machine's wall clock).\n"
        << "2. **Sign-in to game page**: from the site's receipt of `POST /api/login` to the game page's "
           "load "
           "event in the game view. The launcher is signed in through its login page with XTest input "
           "(click the account field, type, Enter); the floor submits the same form by script on `SIGUSR1`, "
           "and opens the `client=1` address in a second, game-sized window, as the launcher hands off. surf "
           "and chromium are not signed in.\n"
        << "3. **Memory**: total proportional set size (`/proc/<pid>/smaps_rollup`) of the program and every "
           "process it started, once the game page is shown and the tree is quiet. The launcher and the "
           "floor "
           "have two views (login and game); surf and chromium show the game page alone.\n"
        << "4. **Idle cost**: CPU time (user + system) of the whole process tree over 10 s, once it is "
           "quiet, "
           "with the login page shown, and with the game view on `/test/static.html` (no timers); the kernel "
           "counts CPU time in 10 ms ticks. Wake-ups "
           "are the voluntary context switches of the program's main thread (where its event loop and "
           "timers run) over the same 10 s.\n"
        << "5. **Smoothness**: `/bench/canvas.html?n=2000` and `n=8000` in the game view, which for the "
           "floor and surf is the launcher's game browser size on this desktop (the work area below the "
           "title bar), and for chromium its whole window of that size (its own title bar takes some); the "
           "page reports "
           "frames per second each second; the first two reports are dropped and the median of the next four "
           "is one sample.\n"
        << "6. **Cache clean of 100 000 files**: with the game window open, 100 folders of 1000 one-byte "
           "files are put in the launcher's temporary-internet-files folder, and the clean-cache button on "
           "the title bar is pressed (XTest); the time runs from the press until the files are gone and the "
           "cleaner's veil has left. `rm -rf` of the same tree, made afresh while the launcher's game still "
           "runs (it keeps drawing behind the veil), is the peer; with earlier builds beside it, each cleans "
           "in turn and each clean has its `rm -rf`.\n"
        << "7. **Size**: a stripped copy of each file.\n\n"
        << "The floor (`bench/floor/floor.cpp`) is GTK windows with WebKitGTK views and nothing else, "
           "trusting the demo certificate for `localhost` only, as the launcher does. It runs three times: "
           "with "
           "WebKit's defaults, with `WEBKIT_DISABLE_DMABUF_RENDERER=1`, and with that and the engine's "
           "bubblewrap sandbox on, as the launcher runs its pages (the other peers run unconfined); \"floor "
           "(best)\" takes the best median of them for each figure. The bench clears `WEBKIT_DISABLE_*` from "
           "its own environment "
           "so the defaults are the defaults. chromium runs with `--no-sandbox --disable-gpu --no-first-run` "
           "and the demo certificate's key allowed by `--ignore-certificate-errors-spki-list`, in a fresh "
           "`--user-data-dir`; surf runs with `-t` (it has no per-host trust).\n\n"
        << "Pages reach the game views through sign-in: before each launch the bench tells the demo site "
           "where sign-in sends the player (`POST /bench/game-address`), so the launcher opens the static "
           "page and the canvas in its real game window.\n\n"
        << "## How to reproduce\n\n"
        << "    make bench                 # BENCH_RUNS=3 by default\n"
        << "    make bench BENCH_RUNS=5\n"
        << "    make bench BENCH_REPLACE=1     # write this page even from a busy run\n"
        << "    make bench BENCH_YUNZHAN_BEFORE=/old/build/yunzhan:label=/other/build/yunzhan\n"
        << "                                   # earlier launcher builds side by side with this one\n"
        << "    build/bench/yunzhan-bench --only yunzhan,\"floor (DMABUF off)\" --steps 1   # a quick "
           "look\n\n"
        << "It builds what is missing, installs surf and chromium from Debian "
           "(`scripts/install-bench-deps.sh`), runs on its own Xvfb desktop in a network of its own (as "
           "root), "
           "so desktop tests running meanwhile cannot share the demo site's port 8443, prints the tables and "
           "rewrites this page and its chart. It first waits up to 5 minutes for the 1-minute load average "
           "to fall "
           "below 0.5; a run that starts busy is marked so and leaves the page as the last quiet run wrote "
           "it. "
           "A program that is not there is skipped and named above. Each "
           "run of every figure takes about 6 minutes on this machine. Run it on a quiet machine: other "
           "builds "
           "change every figure.\n";
}

} // namespace

// Runs in phases that depend on each other: options, environment and network first, then the wait
// for quiet, the choice of programs, the desk, a warm-up, the interleaved measurements and last
// the report. The exit status is 2 for a bad command line and 1 when the desk cannot be started. A
// missed goal or a skipped program is reported in the output and does not change the status.
int main(int argc, char** argv) {
    std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: yunzhan-bench [--runs N] [--doc FILE] [--only NAME,...] [--steps N,...]\n");
        return 2;
    }
    // The defaults are measured as defaults; the floor's software path sets its variable itself.
    for (const char* variable : {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE",
                                 "WEBKIT_FORCE_COMPOSITING_MODE"})
        unsetenv(variable);

    RunInfo run;
    std::string error;
    // This has to come before Desk::Start, so that the demo site and the measured programs are
    // started inside the private network. Failing is not fatal: the run goes on, and the same
    // warning is kept as a note for the page.
    if (!desktop::EnterPrivateNetwork(error)) {
        std::fprintf(stderr,
                     "yunzhan-bench: no network of its own (%s); a desktop test running meanwhile "
                     "would share the demo site's port\n",
                     error.c_str());
        run.notes.Add("the bench ran without a network of its own (" + error +
                      "), so a desktop test running meanwhile could have disturbed it");
    }
    // Other work slows the peers' start-up more than the launcher's, which would flatter it.
    constexpr double quietLoad = 0.5;
    // BENCH_QUIET_WAIT (seconds) shortens the wait for a look at the figures while other work runs.
    const char* wait = std::getenv("BENCH_QUIET_WAIT");
    // The default of 300 seconds is the 5 minutes that the page mentions. Text that is no number
    // becomes 0 in atoi.
    const std::chrono::seconds quietWait(wait && *wait ? std::atoi(wait) : 300);
    run.busy = !WaitForQuietMachine(quietLoad, quietWait);
    if (run.busy)
        std::fprintf(stderr, "yunzhan-bench: the machine stayed busy; the run goes on, marked busy\n");
    run.runs = options->runs;
    run.started = Today();
    // Read after the wait, so it shows the load the measurements started from and not the load
    // when the bench was called.
    run.loadBefore = LoadAverage();
    // A steady clock, so setting the system time during a long run cannot distort the minutes. The
    // wait for quiet is already over and is not counted; starting the desk and warming up are.
    auto began = std::chrono::steady_clock::now();

    // programs holds what will really be started. results also holds the missing ones, so that a
    // report can name them, but not those left out by --only.
    std::vector<Program> programs;
    std::vector<ProgramResult> results;
    for (Candidate& candidate : Candidates()) {
        // The commas put around both sides make this a match of whole names: "--only yunzhan"
        // selects "yunzhan" but not "yunzhan (label)", because ",yunzhan," does not occur in
        // ",yunzhan (label),". A name that itself contains a comma would still match as one piece.
        if (!options->only.empty() &&
            ("," + options->only + ",").find("," + candidate.program.name + ",") == std::string::npos) {
            run.skipped.push_back(candidate.program.name + ": left out by --only");
            continue;
        }
        if (!candidate.missing.empty()) {
            std::fprintf(stderr, "skipping %s: %s\n", candidate.program.name.c_str(),
                         candidate.missing.c_str());
            run.skipped.push_back(candidate.program.name + ": " + candidate.missing);
            results.push_back({candidate.program.name, {}, false, candidate.missing});
            continue;
        }
        programs.push_back(candidate.program);
        results.push_back({candidate.program.name, {}, true, ""});
    }

    std::unique_ptr<Desk> desk = Desk::Start({BENCH_DEMO, BENCH_CERT, BENCH_KEY}, error);
    if (!desk) {
        std::fprintf(stderr, "yunzhan-bench: %s\n", error.c_str());
        return 1;
    }
    // Finds the samples by name and hands out a reference into results, so results must not grow
    // while such a reference is in use. Each entry of programs had its result added in the loop
    // above, which means the fallback to the first result is there to satisfy the return type.
    auto samplesOf = [&](const Program& program) -> Samples& {
        for (ProgramResult& result : results)
            if (result.name == program.name)
                return result.samples;
        return results.front().samples;
    };
    // One set for all launcher builds: whichever build is being cleaned, its rm -rf times land
    // here and become a single peer.
    Samples rmSamples;
    // Every program is warmed up before the first one is measured. Warming each just before its
    // own turn would let the later ones profit from what the earlier ones had already loaded.
    for (const Program& program : programs) {
        std::fprintf(stderr, "warm-up: %s\n", program.name.c_str());
        WarmUp(*desk, program, run.notes);
    }
    // The nesting is run, step, program, so the programs follow each other closely within a step
    // and slow drift of the machine touches them alike. Measuring one program to its end before
    // the next would break that.
    for (int r = 0; r < options->runs; ++r) {
        for (int step = 0; step < 4; ++step) {
            if (!options->steps[std::size_t(step)])
                continue;
            for (std::size_t i = 0; i < programs.size(); ++i) {
                // The starting point moves by one each run. With three programs, run 0 goes 0, 1,
                // 2 and run 1 goes 1, 2, 0, so no program keeps the same place after the same
                // neighbour at the start of a step.
                const Program& program = programs[(i + std::size_t(r)) % programs.size()];
                std::fprintf(stderr, "run %d/%d, step %d/4: %s\n", r + 1, options->runs, step + 1,
                             program.name.c_str());
                Samples& samples = samplesOf(program);
                switch (step) {
                case 0:
                    MeasureJourney(*desk, program, samples, run.notes);
                    break;
                case 1:
                    MeasureIdleGame(*desk, program, samples, run.notes);
                    break;
                case 2:
                    MeasureCanvas(*desk, program, 2000, samples, run.notes);
                    break;
                case 3:
                    MeasureCanvas(*desk, program, 8000, samples, run.notes);
                    break;
                }
            }
        }
        // Kept apart from the four steps above because it applies to launcher builds alone; the
        // other kinds are passed over. The rotation still runs over the full list, which also
        // changes the order of the builds among themselves.
        if (options->steps[4]) {
            for (std::size_t i = 0; i < programs.size(); ++i) {
                const Program& program = programs[(i + std::size_t(r)) % programs.size()];
                if (program.kind != Kind::Yunzhan)
                    continue;
                std::fprintf(stderr, "run %d/%d, cache clean: %s\n", r + 1, options->runs,
                             program.name.c_str());
                MeasureClean(*desk, program, samplesOf(program), rmSamples, run.notes);
            }
        }
    }
    // Added as if it were a program, and only after the last use of samplesOf, since growing
    // results could move the samples that its references point to. Without a single clean there is
    // no such row.
    if (!rmSamples.empty())
        results.push_back({"rm -rf", rmSamples, true, ""});
    // The desk goes before the closing figures are taken, so its teardown is included in the
    // minutes.
    desk.reset();
    run.loadAfter = LoadAverage();
    run.minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / 60.0;

    // results is moved away here, so neither it nor samplesOf may be used below; the report is the
    // source from now on.
    Report report(std::move(results));
    std::cout << "\nMedians [min-max] over " << options->runs << " run(s):\n\n"
              << report.Table() << "\n"
              << "Ratios of the medians:\n\n"
              << report.RatioTable() << "\n";
    for (const Goal& goal : report.Goals())
        std::cout << (goal.met ? (*goal.met ? "met     " : "MISSED  ") : "-       ") << goal.text << " ("
                  << goal.detail << ")\n";
    for (const std::string& skipped : run.skipped)
        std::cout << "skipped " << skipped << "\n";
    // A busy run leaves an existing page alone unless BENCH_REPLACE is set. If there is no page
    // yet, even a busy run writes one, marked busy. The figures have been printed to the terminal
    // by then in either case.
    if (!options->doc.empty() && run.busy && !options->replace && std::filesystem::exists(options->doc)) {
        std::cout
            << "\n"
            << options->doc.string()
            << " keeps the last quiet run's figures: this run was busy (BENCH_REPLACE=1 writes it anyway)\n";
    } else if (!options->doc.empty()) {
        std::filesystem::create_directories(options->doc.parent_path());
        // Placed beside the page because the page links to it by file name alone.
        std::filesystem::path chart = options->doc.parent_path() / "performance-ratios.png";
        // A chart that cannot be written is only reported; the page with its tables is still
        // written.
        if (!DrawRatioChart(report, chart))
            std::fprintf(stderr, "yunzhan-bench: could not write %s\n", chart.c_str());
        WriteDoc(options->doc, chart, report, run);
        std::cout << "\nwrote " << options->doc.string() << " and " << chart.string() << "\n";
    }
    return 0;
}
