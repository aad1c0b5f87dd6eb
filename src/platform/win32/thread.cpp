#include "platform/win32/thread.h"

#include "platform/model/message_loop.h"
#include "platform/model/ui_calls.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// Shared by the handle and the running thread, so either may go first.
struct ThreadState {
    std::mutex mutex;
    std::condition_variable changed;
    bool resumed = false;
    bool abandoned = false; // the handle was closed before the thread was resumed
    bool finished = false;
};

struct ThreadHandle final : HANDLE__ {
    std::shared_ptr<ThreadState> state;
    std::thread thread;

    // Closing a handle never stops a running thread: a finished one is joined, a running one left to end.
    ~ThreadHandle() override {
        bool done;
        {
            std::lock_guard lock(state->mutex);
            if (!state->resumed)
                state->abandoned = true;
            done = state->finished;
        }
        state->changed.notify_all();
        if (!thread.joinable())
            return;
        if (done)
            thread.join();
        else
            thread.detach();
    }
};

void RunThread(std::shared_ptr<ThreadState> state, ThreadProcedure procedure, void* argument) {
    {
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return state->resumed || state->abandoned; });
        if (!state->resumed) {
            state->finished = true;
            return;
        }
    }
    // Runs unlocked: the procedure may take as long as it likes while others wait on the state.
    procedure(argument);
    {
        std::lock_guard lock(state->mutex);
        state->finished = true;
    }
    state->changed.notify_all();
}

ThreadHandle* AsThread(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return dynamic_cast<ThreadHandle*>(handle);
}

std::atomic<unsigned> nextThreadId{1};

} // namespace

HANDLE _beginthreadex(void*, unsigned, ThreadProcedure procedure, void* argument, unsigned flags,
                      unsigned* threadId) {
    if (!procedure) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto handle = std::make_unique<ThreadHandle>();
    handle->state = std::make_shared<ThreadState>();
    handle->state->resumed = (flags & CREATE_SUSPENDED) == 0;
    try {
        handle->thread = std::thread(RunThread, handle->state, procedure, argument);
    } catch (const std::system_error&) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (threadId)
        *threadId = nextThreadId++;
    return handle.release();
}

DWORD ResumeThread(HANDLE handle) {
    ThreadHandle* thread = AsThread(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return DWORD(-1);
    }
    DWORD previous;
    {
        std::lock_guard lock(thread->state->mutex);
        previous = thread->state->resumed ? 0 : 1;
        thread->state->resumed = true;
    }
    thread->state->changed.notify_all();
    return previous;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    ThreadHandle* thread = AsThread(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // The thread may be waiting for the user-interface thread; this wait must not be what it waits for.
    // Before any loop has run, any thread may turn out to be the user-interface thread.
    std::optional<platform::UiThreadBlocked> blocked;
    if (platform::OnUiThread() || !platform::UiThreadKnown())
        blocked.emplace();
    std::unique_lock lock(thread->state->mutex);
    auto finished = [&] { return thread->state->finished; };
    if (milliseconds == INFINITE) {
        thread->state->changed.wait(lock, finished);
        return WAIT_OBJECT_0;
    }
    return thread->state->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), finished)
               ? WAIT_OBJECT_0
               : WAIT_TIMEOUT;
}
