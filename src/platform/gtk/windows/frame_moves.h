// Tells when the window manager moves a frame it put a launcher window in. weston's X window manager moves
// frames without telling the window inside, so there the launcher watches the frames itself.
#pragma once

#include <gdk/gdk.h>

#include <functional>
#include <set>

namespace platform::x11 {

class FrameMoves {
public:
    explicit FrameMoves(std::function<void()> moved);
    ~FrameMoves();
    FrameMoves(const FrameMoves&) = delete;
    FrameMoves& operator=(const FrameMoves&) = delete;

    // Watches the frame around this mapped window, if the window manager put it in one.
    void Watch(GdkWindow* window);

private:
    static GdkFilterReturn Filter(GdkXEvent* event, GdkEvent*, gpointer self);

    std::function<void()> moved;
    std::set<unsigned long> frames; // X window ids
};

} // namespace platform::x11
