// What the message loop keeps: the posted queue (shared with other threads), the quit request, the
// pre-translation hook and the running timers.
#pragma once

#include "platform/contract/win_types.h"

#include <glib.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace platform {

using PreTranslateHook = std::function<bool(MSG&)>;

struct LoopState {
    LoopState() = default;
    LoopState(const LoopState&) = delete;
    LoopState& operator=(const LoopState&) = delete;
    ~LoopState(); // takes the posted-message source and every timer off the main context

    std::mutex mutex; // guards messages, tasks and source
    std::deque<MSG> messages;
    std::deque<std::function<void()>> tasks;
    GSource* source = nullptr;

    std::atomic<bool> quitRequested{false};
    std::atomic<int> quitExitCode{0};
    std::atomic<std::thread::id> uiThread{};
    PreTranslateHook preTranslate;

    struct TimerKey {
        HWND window;
        UINT_PTR id;
        auto operator<=>(const TimerKey&) const = default;
    };
    std::map<TimerKey, unsigned> timers; // GLib source ids
};

} // namespace platform
