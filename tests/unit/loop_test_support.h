// Runs the thread's GLib loop until a condition holds, for tests that wait on what the loop delivers.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace looptest {

// Runs the loop until the condition holds; false when the deadline passes first.
inline bool RunLoopUntil(const std::function<bool()>& condition,
                         std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
    bool expired = false;
    const guint timer = g_timeout_add(
        guint(deadline.count()),
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return gboolean(G_SOURCE_REMOVE);
        },
        &expired);
    while (!condition() && !expired)
        g_main_context_iteration(nullptr, TRUE);
    if (!expired)
        g_source_remove(timer);
    return condition();
}

} // namespace looptest
