#pragma once
// One launch of a program and what it measures: each starts the program fresh, measures, and ends it.

#include "desk.h"
#include "metrics.h"

#include <string>

namespace bench {

struct Notes {
    std::vector<std::string> lines;
    void Add(const std::string& line);
};

// Starts the program once on the login page and ends it, unmeasured, so no program pays for cold caches.
void WarmUp(Desk& desk, const Program& program, Notes& notes);
// Start to login page; the login screen idle; sign-in to the game page and the memory with it open.
// Programs that do not sign in measure memory in a second launch with the game page alone.
void MeasureJourney(Desk& desk, const Program& program, Samples& samples, Notes& notes);
// The game view on a static page, idle.
void MeasureIdleGame(Desk& desk, const Program& program, Samples& samples, Notes& notes);
// The game view running the canvas animation with `circles` circles.
void MeasureCanvas(Desk& desk, const Program& program, int circles, Samples& samples, Notes& notes);

// The launcher's cache cleaner on 100 000 files in its cache folder, then `rm -rf` of the same tree made
// afresh while the launcher's game still runs, so both delete on an equally busy machine.
void MeasureClean(Desk& desk, const Program& launcher, Samples& samples, Samples& rmSamples, Notes& notes);

} // namespace bench
