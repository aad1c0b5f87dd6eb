/*
 * Hands a function to the user-interface thread and parks the caller until it reports back or that
 * thread blocks. Both sides meet in a shared Call record, guarded by the mutex in the model's
 * UiCallState, whose condition variable wakes the waiting callers.
 */
#include "platform/model/ui_calls.h"

#include "platform/model/message_loop.h"
#include "platform/model/model.h"
#include "platform/model/ui_call_state.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

namespace {

using Calls = UiCallState;

Calls& State() {
    return Model::Current().calls;
}

// Shared by the caller and the task, so a late answer finds it still there.
struct Call {
    bool finished = false;
    bool abandoned = false;
};

} // namespace

bool CallOnUiThread(std::function<void(std::function<void()> finish)> call) {
    if (OnUiThread())
        return false;
    Calls& calls = State();
    auto state = std::make_shared<Call>();
    {
        std::lock_guard lock(calls.mutex);
        if (calls.blocked)
            return false;
    }
    PostTask([state, call = std::move(call)] {
        {
            std::lock_guard lock(State().mutex);
            if (state->abandoned)
                return;
        }
        call([state] {
            {
                std::lock_guard lock(State().mutex);
                state->finished = true;
            }
            State().changed.notify_all();
        });
    });
    std::unique_lock lock(calls.mutex);
    // Testing blocked again catches a block that began after the check above, while the task was
    // being posted.
    calls.changed.wait(lock, [&] { return state->finished || calls.blocked > 0; });
    state->abandoned = !state->finished;
    return state->finished;
}

UiThreadBlocked::UiThreadBlocked() {
    {
        std::lock_guard lock(State().mutex);
        ++State().blocked;
    }
    State().changed.notify_all();
}

UiThreadBlocked::~UiThreadBlocked() {
    // No wake-up is needed: lowering the count cannot make a waiting caller's condition true.
    std::lock_guard lock(State().mutex);
    --State().blocked;
}

} // namespace platform
