#include "platform/model/message_loop.h"

#include "platform/model/input.h"
#include "platform/model/model.h"
#include "platform/model/window_system.h"

#include <glib.h>

namespace platform {

namespace {

LoopState& Loop() {
    return Model::Current().loop;
}

using TimerKey = LoopState::TimerKey;

gboolean DispatchPosted(GSource* source, GSourceFunc, gpointer) {
    g_source_set_ready_time(source, -1);
    std::deque<std::function<void()>> tasks;
    std::size_t budget;
    LoopState& loop = Loop();
    {
        std::lock_guard lock(loop.mutex);
        budget = loop.messages.size();
    }
    // One message at a time from the shared queue: a modal loop opened by one of them goes on with the rest,
    // in order. Messages posted meanwhile wait for the next round, so a window posting to itself cannot
    // starve the other sources.
    for (; budget > 0; --budget) {
        MSG message;
        {
            std::lock_guard lock(loop.mutex);
            if (loop.messages.empty())
                break;
            message = loop.messages.front();
            loop.messages.pop_front();
        }
        if (message.message == WM_QUIT) {
            loop.quitExitCode = int(message.wParam);
            loop.quitRequested = true;
            continue;
        }
        DispatchQueued(message);
    }
    {
        std::lock_guard lock(loop.mutex);
        tasks.swap(loop.tasks);
    }
    for (const std::function<void()>& task : tasks)
        task();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs postedFuncs = {nullptr, nullptr, DispatchPosted, nullptr, nullptr, nullptr};

// Called with the loop's mutex held, or on the user-interface thread before any other thread posts.
GSource* PostedSource(LoopState& queue) {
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
    MSG message{key->window, WM_TIMER, key->id, 0};
    DispatchQueued(message);
    return G_SOURCE_CONTINUE;
}

} // namespace

void PostMessageToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    GSource* source;
    {
        LoopState& loop = Loop();
        std::lock_guard lock(loop.mutex);
        loop.messages.push_back({window, message, wParam, lParam});
        source = PostedSource(loop);
    }
    g_source_set_ready_time(source, 0);
    g_main_context_wakeup(g_main_context_default());
}

void PostTask(std::function<void()> task) {
    GSource* source;
    {
        LoopState& loop = Loop();
        std::lock_guard lock(loop.mutex);
        loop.tasks.push_back(std::move(task));
        source = PostedSource(loop);
    }
    g_source_set_ready_time(source, 0);
    g_main_context_wakeup(g_main_context_default());
}

bool OnUiThread() {
    return Model::Exists() && Loop().uiThread.load() == std::this_thread::get_id();
}

bool UiThreadKnown() {
    return Model::Exists() && Loop().uiThread.load() != std::thread::id();
}

void PostQuit(int exitCode) {
    PostMessageToWindow(nullptr, WM_QUIT, WPARAM(exitCode), 0);
}

bool QuitRequested() {
    return Loop().quitRequested;
}

int QuitExitCode() {
    return Loop().quitExitCode;
}

void ResetQuit() {
    Loop().quitRequested = false;
    Loop().quitExitCode = 0;
}

namespace {

// Marks the calling thread as the user-interface thread and makes sure posted messages reach it.
LoopState& EnterLoop() {
    LoopState& loop = Loop();
    loop.uiThread = std::this_thread::get_id();
    std::lock_guard lock(loop.mutex);
    PostedSource(loop);
    return loop;
}

} // namespace

void RunModalLoop(const std::function<bool()>& keepRunning) {
    LoopState& loop = EnterLoop();
    // The condition may itself run a nested loop that ends on a quit, so the quit is checked after it too.
    while (!loop.quitRequested && keepRunning() && !loop.quitRequested)
        g_main_context_iteration(nullptr, TRUE);
}

void DispatchPending() {
    EnterLoop();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

void SetPreTranslateHook(PreTranslateHook hook) {
    Loop().preTranslate = std::move(hook);
}

void DispatchQueued(MSG& message) {
    if (message.hwnd && !Windows().IsWindow(message.hwnd))
        return;
    const PreTranslateHook& preTranslate = Loop().preTranslate;
    if (preTranslate && preTranslate(message))
        return;
    if (message.hwnd)
        Windows().Send(message.hwnd, message.message, message.wParam, message.lParam);
}

UINT_PTR StartTimer(HWND window, UINT_PTR id, UINT milliseconds) {
    if (!Windows().IsWindow(window))
        return 0;
    StopTimer(window, id);
    auto* key = new TimerKey{window, id};
    guint source = g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, milliseconds, TimerFired, key,
                                      [](gpointer data) { delete static_cast<TimerKey*>(data); });
    Loop().timers[{window, id}] = source;
    return id ? id : 1;
}

bool StopTimer(HWND window, UINT_PTR id) {
    auto found = Loop().timers.find({window, id});
    if (found == Loop().timers.end())
        return false;
    g_source_remove(found->second);
    Loop().timers.erase(found);
    return true;
}

bool HasTimer(HWND window, UINT_PTR id) {
    return Loop().timers.count({window, id}) != 0;
}

LoopState::~LoopState() {
    for (const auto& [key, timer] : timers)
        g_source_remove(timer);
    if (source) {
        g_source_destroy(source);
        g_source_unref(source);
    }
}

void WindowDestroyed(HWND window) {
    for (auto it = Loop().timers.begin(); it != Loop().timers.end();) {
        if (it->first.window == window) {
            g_source_remove(it->second);
            it = Loop().timers.erase(it);
        } else {
            ++it;
        }
    }
    ForgetInputState(window);
    if (Model::Current().hooks.windowGone)
        Model::Current().hooks.windowGone(window);
}

} // namespace platform
