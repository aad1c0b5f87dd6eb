/*
 * Works out the waiting times for automatic retries and caps reloads over a sliding window, using
 * the times passed in.
 */
#include "platform/gtk/web/retry_schedule.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::chrono::seconds firstDelay{2};
constexpr std::chrono::seconds longestDelay{60};

} // namespace

std::chrono::seconds RetrySchedule::Next() {
    std::chrono::seconds delay = firstDelay;
    // Successive calls give 2, 4, 8, 16, 32 and then 60 s (64 cut down); stopping at the limit
    // keeps the doubling from overflowing after many failures.
    for (int i = 0; i < failures && delay < longestDelay; ++i)
        delay *= 2;
    ++failures;
    return std::min(delay, longestDelay);
}

void ReloadCap::Forget(Clock::time_point now) {
    while (!reloads.empty() && now - reloads.front() >= window)
        reloads.pop_front();
}

bool ReloadCap::Allow(Clock::time_point now) {
    Forget(now);
    if (int(reloads.size()) >= limit)
        return false;
    reloads.push_back(now);
    return true;
}

ReloadCap::Clock::duration ReloadCap::UntilAllowed(Clock::time_point now) {
    Forget(now);
    if (int(reloads.size()) < limit)
        return Clock::duration::zero();
    // With reloads at 0, 10 and 20 s and now at 25 s, the oldest leaves the window in 0 + 60 - 25
    // = 35 s.
    return reloads.front() + window - now;
}

} // namespace platform
