#pragma once

#include "x_windows.h"

#include "x_display.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace desktop {

struct DragOptions {
    int steps = 10;
    // Called after the press, e.g. to wait until the window manager has taken over a move.
    std::function<void()> afterPress;
    // Called after each motion step (1..steps), e.g. to wait until the window has followed.
    std::function<void(int step)> afterStep;
};

// Where a desktop takes real input when XTest does not reach its windows, e.g. a Wayland compositor's own
// remote-desktop service. Each call returns once the desktop has taken the event.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void Motion(Point to) = 0;
    virtual void Button(unsigned button, bool down) = 0;
    virtual void Key(KeySym key, bool down) = 0;
};

// Real input through the XTest extension, or through a desktop's sink: the desktop sees it as coming from
// the mouse and the keyboard. Each call returns once the server has processed its events. `display` also
// answers which keys a character is on.
class Input {
public:
    explicit Input(::Display* display, std::unique_ptr<InputSink> sink = nullptr);

    bool Available() const { return available; }

    void MoveMouse(int x, int y);
    void MoveMouse(Point to) { MoveMouse(to.x, to.y); }
    Point MousePosition() const;
    void ButtonDown(unsigned button = Button1);
    void ButtonUp(unsigned button = Button1);
    void Click(Point at, unsigned button = Button1);
    // The second press `gap` after the first: by default as closely as a quick hand's, well within the
    // toolkit's default double-click time (400 ms).
    void DoubleClick(Point at, unsigned button = Button1,
                     std::chrono::milliseconds gap = std::chrono::milliseconds(80));
    // Press at `from`, move in even steps with one motion event each, release at `to`.
    void Drag(Point from, Point to, const DragOptions& options = {});

    void KeyDown(KeySym key);
    void KeyUp(KeySym key);
    // Presses the modifiers (e.g. XK_Control_L), taps the key, releases them in reverse order.
    void KeyTap(KeySym key, std::initializer_list<KeySym> modifiers = {});
    // Printable ASCII and '\n'; holds Shift where the keyboard needs it.
    void TypeText(std::string_view text);

private:
    void Key(KeySym key, bool down);
    void Sync() const;

    ::Display* display;
    std::unique_ptr<InputSink> sink;
    // A sink's desktop may not tell X clients where the pointer is when it is over none of their windows.
    Point sinkPointer;
    bool available = false;
};

} // namespace desktop
