/*
 * Checks the delays RetrySchedule hands out and the limit ReloadCap puts on reloads, without
 * sleeping. A call to Next returns the current delay and moves the schedule on, until Reset takes
 * it back to the start. ReloadCap is given the time as an argument, and its answers depend on the
 * reloads it allowed earlier, so the order of calls within a test matters and each table case
 * starts with a new cap.
 */
#include <gtest/gtest.h>

#include "platform/gtk/web/retry_schedule.h"

#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::ReloadCap;
using platform::RetrySchedule;

TEST(RetryScheduleTest, DoublesFromTwoSecondsUpToAMinute) {
    RetrySchedule schedule;
    // Doubling 32s would give 64s, which the limit cuts to 60s; the last two entries check that
    // the delay then stays there.
    const std::vector<std::chrono::seconds> expected{2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(schedule.Next(), expected[i]) << "try " << i + 1;
}

TEST(RetryScheduleTest, StaysAtTheCapAfterManyFailures) {
    RetrySchedule schedule;
    // A delay doubled without a limit would overflow long before 1000 steps, so this fails if the
    // limit is applied only to the returned value.
    for (int i = 0; i < 1000; ++i)
        schedule.Next();
    EXPECT_EQ(schedule.Next(), 60s);
}

TEST(RetryScheduleTest, ALoadedPageStartsTheScheduleOver) {
    RetrySchedule schedule;
    schedule.Next();
    schedule.Next();
    schedule.Next();
    // After 2s, 4s and 8s the next delay would be 16s; Reset must go back to 2s, not one step
    // down.
    schedule.Reset();
    EXPECT_EQ(schedule.Next(), 2s);
    EXPECT_EQ(schedule.Next(), 4s);
}

struct CapCase {
    const char* name;
    std::vector<std::chrono::milliseconds> deaths; // since the first
    std::vector<bool> allowed;
};

TEST(ReloadCapTest, AllowsThreeReloadsInAnySixtySeconds) {
    // In the sliding case the death at 80s is refused because 30s, 50s and 70s all lie within the
    // last 60s; at 91s the one at 30s has dropped out. Had the refused death at 30s in the case
    // above it been counted, 1s, 2s and 30s would fill the cap at 60s.
    const CapCase cases[] = {
        {"three quick deaths", {0s, 1s, 2s}, {true, true, true}},
        {"a fourth within the minute", {0s, 1s, 2s, 3s}, {true, true, true, false}},
        {"a fourth just before the first expires", {0s, 10s, 20s, 59999ms}, {true, true, true, false}},
        {"a fourth once the first expired", {0s, 10s, 20s, 60s}, {true, true, true, true}},
        {"a refused death is not counted", {0s, 1s, 2s, 30s, 60s}, {true, true, true, false, true}},
        {"the window slides",
         {0s, 30s, 50s, 70s, 80s, 89s, 91s},
         {true, true, true, true, false, false, true}},
        {"slow deaths never reach the cap",
         {0s, 25s, 50s, 75s, 100s, 125s},
         {true, true, true, true, true, true}},
    };
    for (const CapCase& c : cases) {
        ReloadCap cap;
        const ReloadCap::Clock::time_point start{1h};
        ASSERT_EQ(c.deaths.size(), c.allowed.size()) << c.name;
        for (std::size_t i = 0; i < c.deaths.size(); ++i)
            EXPECT_EQ(cap.Allow(start + c.deaths[i]), c.allowed[i]) << c.name << ", death " << i + 1;
    }
}

TEST(ReloadCapTest, SaysHowLongUntilTheOldestReloadLeavesTheWindow) {
    ReloadCap cap;
    const ReloadCap::Clock::time_point start{1h};
    EXPECT_EQ(cap.UntilAllowed(start), 0s);
    ASSERT_TRUE(cap.Allow(start));
    ASSERT_TRUE(cap.Allow(start + 5s));
    EXPECT_EQ(cap.UntilAllowed(start + 6s), 0s) << "one reload is still free";
    ASSERT_TRUE(cap.Allow(start + 7s));
    // Reloads at 0s, 5s and 7s fill the cap, and the first leaves at 60s, 50s from now.
    EXPECT_EQ(cap.UntilAllowed(start + 10s), 50s);
    EXPECT_EQ(cap.UntilAllowed(start + 59s), 1s);
    EXPECT_EQ(cap.UntilAllowed(start + 60s), 0s) << "the first has left the window";
    EXPECT_TRUE(cap.Allow(start + 60s));
    // The cap now holds 5s, 7s and 60s; the reload at 5s leaves at 65s, 4s after 61s.
    EXPECT_EQ(cap.UntilAllowed(start + 61s), 4s) << "now the second holds the cap";
}

} // namespace
