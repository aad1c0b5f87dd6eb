/*
 * Carries posted messages, tasks and timers into the windows through the GLib main context.
 * Posting may happen on any thread: it fills a queue under a mutex and makes one shared source
 * ready, whose dispatch on the loop's thread empties that queue. Posted messages and timer ticks
 * both go through DispatchQueued, which drops those for windows that are gone and lets the hook
 * take a message before its window does. A quit travels in the same queue, so it takes effect
 * behind the messages posted before it.
 */
#include "platform/message_loop.h"

#include "platform/input.h"
#include "platform/shell.h"
#include "platform/window_system.h"

#include <glib.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct PostedQueue {
    std::mutex mutex;
    std::deque<MSG> messages;
    std::deque<std::function<void()>> tasks;
    GSource* source = nullptr;
};

PostedQueue& Queue() {
    static PostedQueue queue;
    return queue;
}

std::atomic<bool> quitRequested{false};
std::atomic<std::thread::id> uiThread{};
std::atomic<int> quitExitCode{0};
PreTranslateHook preTranslate;

struct TimerKey {
    HWND window;
    UINT_PTR id;
    auto operator<=>(const TimerKey&) const = default;
};
std::map<TimerKey, guint>& Timers() {
    static std::map<TimerKey, guint> timers;
    return timers;
}

gboolean DispatchPosted(GSource* source, GSourceFunc, gpointer) {
    // Disarmed before the queue is read: a post arriving during this round arms the source again,
    // whereas disarming at the end would lose that wake-up.
    g_source_set_ready_time(source, -1);
    std::deque<std::function<void()>> tasks;
    std::size_t budget;
    {
        std::lock_guard lock(Queue().mutex);
        // With three messages queued and the first one posting a fourth, the budget is 3 and the
        // fourth waits.
        budget = Queue().messages.size();
    }
    // One message at a time from the shared queue: a modal loop opened by one of them goes on with the rest,
    // in order. Messages posted meanwhile wait for the next round, so a window posting to itself cannot starve
    // the other sources.
    for (; budget > 0; --budget) {
        MSG message;
        {
            std::lock_guard lock(Queue().mutex);
            // A nested loop's round may already have taken messages that this budget counted.
            if (Queue().messages.empty())
                break;
            message = Queue().messages.front();
            Queue().messages.pop_front();
        }
        if (message.message == WM_QUIT) {
            // The code is stored before the flag, so whoever sees the quit reads its exit code.
            // Messages behind the quit are still dispatched.
            quitExitCode = int(message.wParam);
            quitRequested = true;
            continue;
        }
        DispatchQueued(message);
    }
    {
        std::lock_guard lock(Queue().mutex);
        // Tasks run after the lock is dropped, since a task that posts would otherwise block on
        // the mutex its own thread holds.
        tasks.swap(Queue().tasks);
    }
    for (const std::function<void()>& task : tasks)
        task();
    return G_SOURCE_CONTINUE;
}

// With no prepare or check function, the ready time alone decides when the source is dispatched.
GSourceFuncs postedFuncs = {nullptr, nullptr, DispatchPosted, nullptr, nullptr, nullptr};

GSource* PostedSource() {
    PostedQueue& queue = Queue();
    if (!queue.source) {
        queue.source = g_source_new(&postedFuncs, sizeof(GSource));
        g_source_set_priority(queue.source, G_PRIORITY_DEFAULT);
        // Modal loops run inside the dispatch of a posted message and must go on receiving posted ones.
        g_source_set_can_recurse(queue.source, TRUE);
        g_source_set_name(queue.source, "posted window messages");
        g_source_attach(queue.source, g_main_context_default());
    }
    return queue.source;
}

gboolean TimerFired(gpointer data) {
    auto* key = static_cast<TimerKey*>(data);
    // The tick is dispatched directly, not queued, so ticks cannot pile up behind a slow handler.
    MSG message{key->window, WM_TIMER, key->id, 0};
    DispatchQueued(message);
    return G_SOURCE_CONTINUE;
}

} // namespace

void PostMessageToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    GSource* source;
    {
        std::lock_guard lock(Queue().mutex);
        Queue().messages.push_back({window, message, wParam, lParam});
        // Fetched under the lock, so two threads posting at once cannot each create a source.
        source = PostedSource();
    }
    g_source_set_ready_time(source, 0);
    // The loop's thread may be asleep in a blocking iteration.
    g_main_context_wakeup(g_main_context_default());
}

void PostTask(std::function<void()> task) {
    GSource* source;
    {
        std::lock_guard lock(Queue().mutex);
        Queue().tasks.push_back(std::move(task));
        source = PostedSource();
    }
    g_source_set_ready_time(source, 0);
    g_main_context_wakeup(g_main_context_default());
}

bool OnUiThread() { return uiThread.load() == std::this_thread::get_id(); }

bool UiThreadKnown() { return uiThread.load() != std::thread::id(); }

void PostQuit(int exitCode) { PostMessageToWindow(nullptr, WM_QUIT, WPARAM(exitCode), 0); }

bool QuitRequested() { return quitRequested; }

int QuitExitCode() { return quitExitCode; }

void ResetQuit() {
    quitRequested = false;
    quitExitCode = 0;
}

void RunModalLoop(const std::function<bool()>& keepRunning) {
    uiThread = std::this_thread::get_id();
    PostedSource();
    // The condition may itself run a nested loop that ends on a quit, so the quit is checked after it too.
    while (!quitRequested && keepRunning() && !quitRequested)
        g_main_context_iteration(nullptr, TRUE);
}

void DispatchPending() {
    uiThread = std::this_thread::get_id();
    PostedSource();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

void SetPreTranslateHook(PreTranslateHook hook) { preTranslate = std::move(hook); }

void DispatchQueued(MSG& message) {
    // The window may have been destroyed since the message was posted. A message without a window
    // goes to the hook only.
    if (message.hwnd && !Windows().IsWindow(message.hwnd))
        return;
    if (preTranslate && preTranslate(message))
        return;
    if (message.hwnd)
        Windows().Send(message.hwnd, message.message, message.wParam, message.lParam);
}

UINT_PTR StartTimer(HWND window, UINT_PTR id, UINT milliseconds) {
    if (!Windows().IsWindow(window))
        return 0;
    // Restarting replaces the timer; otherwise the map would lose the old source id and the old
    // timer could not be stopped.
    StopTimer(window, id);
    auto* key = new TimerKey{window, id};
    // The idle priority lets posted messages go ahead of timers that are due. The source owns the
    // key and deletes it when removed.
    guint source = g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, milliseconds, TimerFired, key,
                                      [](gpointer data) { delete static_cast<TimerKey*>(data); });
    Timers()[{window, id}] = source;
    return id ? id : 1;
}

bool StopTimer(HWND window, UINT_PTR id) {
    auto found = Timers().find({window, id});
    if (found == Timers().end())
        return false;
    g_source_remove(found->second);
    Timers().erase(found);
    return true;
}

bool HasTimer(HWND window, UINT_PTR id) { return Timers().count({window, id}) != 0; }

// Leaves no timer, input state or tray icon referring to the window. The walk continues from what
// erase returns, as the erased iterator is no longer valid.
void WindowDestroyed(HWND window) {
    for (auto it = Timers().begin(); it != Timers().end();) {
        if (it->first.window == window) {
            g_source_remove(it->second);
            it = Timers().erase(it);
        } else {
            ++it;
        }
    }
    ForgetInputState(window);
    ForgetTrayIcons(window);
}

} // namespace platform
