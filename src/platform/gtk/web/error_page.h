// The launcher's own page for a load that failed: what failed in the player's words, the address, a retry
// button and the count-down to the next automatic try, in the artwork's colours.
#pragma once

#include <glib.h>

#include <optional>
#include <string>

namespace platform::x11 {

enum class LoadFailure { Refused, Reset, NotResolved, TimedOut, Untrusted, NoNetwork, ProcessEnded, Other };

// What a failed load's error means; nothing when the launcher stopped the load itself (a cancelled load, a
// navigation ignored by policy, a download or plug-in taking it over), which is no failure.
std::optional<LoadFailure> ClassifyLoadError(const GError* error);

// The page, for `address`, counting down `retrySeconds` to the next automatic try (none: no automatic try).
std::string ErrorPageHtml(LoadFailure failure, const std::string& address, std::optional<int> retrySeconds);

} // namespace platform::x11
