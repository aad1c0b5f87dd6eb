// Where the web engine's sound goes on a machine without a sound card: the engine's media framework tries the
// card's own outputs first, each of which prints its failure on the terminal; without a card they cannot
// work, so they are left out and the sound goes nowhere quietly. A sound server is still used when there is
// one.
#pragma once

#include <optional>
#include <string>

namespace platform::x11 {

// The sink ranks to set for the media framework, or none: the machine has a sound card, or the player
// chose the ranks already.
std::optional<std::string> SinkRanksWithoutSoundCard(bool soundCardPresent, const char* playersRanks);

// Sets them in this process's environment, for the web processes it starts, before any has started.
void LeaveOutSoundCardOutputsWhereThereIsNone();

} // namespace platform::x11
