#pragma once

#include "x_windows.h"

#include "x_display.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace desktop {

struct DragOptions {
    int steps = 10;
    // Called after the press, e.g. to wait until the window manager has taken over a move.
    std::function<void()> afterPress;
    // Called after each motion step (1..steps), e.g. to wait until the window has followed.
    std::function<void(int step)> afterStep;
};

// Real input through the XTest extension: the server sees it as coming from the mouse and the keyboard.
// Each call returns once the server has processed its events.
class Input {
public:
    explicit Input(::Display* display);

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
    bool available = false;
};

} // namespace desktop
