// Posted messages (from any thread), modal loops that nest, the quit message, timers and pre-translation.
#pragma once

#include "platform/contract/win_types.h"
#include "platform/model/loop_state.h"

#include <functional>

namespace platform {

// Thread-safe: queues the message for the user-interface thread and wakes it.
void PostMessageToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Thread-safe: queues a task to run on the user-interface thread, after the messages posted before it.
void PostTask(std::function<void()> task);
// The user-interface thread is the one that runs the loops; unknown, and OnUiThread false everywhere, until
// one has run.
bool OnUiThread();
bool UiThreadKnown();
void PostQuit(int exitCode);
bool QuitRequested();
int QuitExitCode();
// Forgets a quit request; only tests that run several programs in one process use it.
void ResetQuit();

// Runs the loop until keepRunning answers false or a quit message arrives. Every modal loop, innermost first,
// ends on a quit message, which stays pending for the loops outside it.
void RunModalLoop(const std::function<bool()>& keepRunning);
// Runs what is ready now without waiting.
void DispatchPending();

// Messages from the queue and from the user's input go through this hook before their window gets them;
// true means the hook took the message.
void SetPreTranslateHook(PreTranslateHook hook);
void DispatchQueued(MSG& message);

UINT_PTR StartTimer(HWND window, UINT_PTR id, UINT milliseconds);
bool StopTimer(HWND window, UINT_PTR id);
bool HasTimer(HWND window, UINT_PTR id);

// Releases what a window held in the loop (timers, hot keys, input tracking) when it is destroyed.
void WindowDestroyed(HWND window);

} // namespace platform
