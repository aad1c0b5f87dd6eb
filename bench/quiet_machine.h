#pragma once
// A run on a busy machine measures the machine: the bench waits for a quiet one first.

#include <chrono>
#include <optional>
#include <string>

namespace bench {

// The 1-minute load average in the text of /proc/loadavg; nothing if it does not start with a number.
std::optional<double> OneMinuteLoad(const std::string& loadavgText);

// Waits until the 1-minute load average is below `threshold`, reading it every few seconds, at most `limit`.
// True when the machine became quiet.
bool WaitForQuietMachine(double threshold, std::chrono::seconds limit);

} // namespace bench
