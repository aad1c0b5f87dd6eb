// A one-shot GLib timeout owned by one object: gone when it is stopped, started again, or its owner goes.
#pragma once

#include <glib.h>

namespace platform::x11 {

class TimeoutSource {
public:
    TimeoutSource() = default;
    ~TimeoutSource() { Stop(); }
    TimeoutSource(const TimeoutSource&) = delete;
    TimeoutSource& operator=(const TimeoutSource&) = delete;

    // `callback` calls Fired() and returns G_SOURCE_REMOVE.
    void Start(guint seconds, GSourceFunc callback, gpointer data) {
        Stop();
        id = g_timeout_add_seconds(seconds, callback, data);
    }
    // For waits shorter than a second, which need the exact time rather than the batched seconds.
    void StartMilliseconds(guint milliseconds, GSourceFunc callback, gpointer data) {
        Stop();
        id = g_timeout_add(milliseconds, callback, data);
    }
    void Stop() {
        if (id)
            g_source_remove(id);
        id = 0;
    }
    // The source has run and removes itself.
    void Fired() { id = 0; }

private:
    guint id = 0;
};

} // namespace platform::x11
