// Calls from another thread into the user-interface thread that wait for their answer, and the rule that
// keeps them from hanging when the user-interface thread itself waits for the caller.
#pragma once

#include <functional>

namespace platform {

// Runs call on the user-interface thread and waits until it calls finish (then or later, from the loop).
// False when the user-interface thread blocks in a wait for another thread before finish comes: it may be
// waiting for this very thread. False at once on the user-interface thread itself. A call that gave up is not
// started any more; a finish that comes after is ignored.
bool CallOnUiThread(std::function<void(std::function<void()> finish)> call);

// The user-interface thread makes one around each wait for another thread: the calls waiting for it give up,
// and new ones fail at once, until it is gone.
class UiThreadBlocked {
public:
    UiThreadBlocked();
    ~UiThreadBlocked();
    UiThreadBlocked(const UiThreadBlocked&) = delete;
    UiThreadBlocked& operator=(const UiThreadBlocked&) = delete;
};

} // namespace platform
