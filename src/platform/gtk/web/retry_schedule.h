// When a view tries again by itself: the back-off of a failed page's automatic retries, and the cap on
// reloads after its web process ended. Pure logic over the times it is given.
#pragma once

#include <chrono>
#include <deque>

namespace platform {

// 2 s, then twice as long after each failure, at most 60 s; a page that loads starts it over.
class RetrySchedule {
public:
    std::chrono::seconds Next();
    void Reset() { failures = 0; }

private:
    int failures = 0;
};

// At most three reloads in any 60 seconds.
class ReloadCap {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int limit = 3;
    static constexpr std::chrono::seconds window{60};

    // Counts a reload at `now` and returns true, or returns false (and counts nothing) when the cap is
    // reached.
    bool Allow(Clock::time_point now);
    // How long from `now` until a reload would be allowed again (zero when it is allowed now).
    Clock::duration UntilAllowed(Clock::time_point now);

private:
    void Forget(Clock::time_point now);

    std::deque<Clock::time_point> reloads; // oldest first, within the window
};

} // namespace platform
