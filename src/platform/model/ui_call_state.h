// What calls from other threads into the user-interface thread share: whether such calls are refused now, and
// the signal that wakes a waiting caller.
#pragma once

#include <condition_variable>
#include <mutex>

namespace platform {

struct UiCallState {
    std::mutex mutex;
    std::condition_variable changed;
    int blocked = 0;
};

} // namespace platform
