// A PulseAudio server of the test's own with a null sink: what the launcher plays goes nowhere, and the
// server's list of streams tells who plays what.
#pragma once

#include "harness.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace desktop {

// One sink input as the server lists it.
struct SoundStream {
    pid_t pid = 0;      // the playing process as it told the server
    std::string binary; // its program's name
    bool corked = true; // paused by the player
    bool muted = false; // silenced by the player, still running
};

class SoundServer {
public:
    // Starts the server and waits until it answers; false with the reason in error.
    bool Start(std::string& error);
    void Stop();
    // What a client sets PULSE_SERVER to.
    std::string Address() const { return "unix:" + (runtime.Path() / "native").string(); }
    // The streams playing now; none, the reason in error, when the server could not be asked.
    std::optional<std::vector<SoundStream>> Streams(std::string& error);

private:
    TempDir runtime{"yunzhan-sound"};
    std::optional<Process> server;
};

// Parses `pactl list sink-inputs`.
std::vector<SoundStream> ParseSinkInputs(const std::string& listing);

} // namespace desktop
