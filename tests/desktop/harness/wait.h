#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include <gtest/gtest.h>

namespace desktop {

using namespace std::chrono_literals;

// Polls the condition every few milliseconds until it holds or the deadline passes. The result converts to
// bool and, in ASSERT_TRUE/EXPECT_TRUE, says what was awaited and for how long.
::testing::AssertionResult WaitUntil(const std::function<bool()>& condition,
                                     std::chrono::milliseconds timeout, std::string_view description);

} // namespace desktop
