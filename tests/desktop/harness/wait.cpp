#include "wait.h"

#include <thread>

namespace desktop {

::testing::AssertionResult WaitUntil(const std::function<bool()>& condition,
                                     std::chrono::milliseconds timeout, std::string_view description) {
    auto start = std::chrono::steady_clock::now();
    auto deadline = start + timeout;
    while (true) {
        if (condition()) {
            return ::testing::AssertionSuccess();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    // One last look: the deadline may have passed while the condition was becoming true.
    if (condition()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "timed out after " << timeout.count() << " ms waiting for " << description;
}

} // namespace desktop
