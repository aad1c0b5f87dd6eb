#include "input.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace desktop {

Input::Input(::Display* connection, std::unique_ptr<InputSink> desktopSink)
    : display(connection), sink(std::move(desktopSink)) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    available =
        sink || (display && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) != 0);
}

void Input::Sync() const {
    XSync(display, False);
}

void Input::MoveMouse(int x, int y) {
    if (sink) {
        sinkPointer = {x, y};
        sink->Motion(sinkPointer);
        return;
    }
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    Sync();
}

Point Input::MousePosition() const {
    if (sink)
        return sinkPointer;
    Window root = None;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY,
                  &mask);
    return {rootX, rootY};
}

void Input::ButtonDown(unsigned button) {
    if (sink) {
        sink->Button(button, true);
        return;
    }
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    Sync();
}

void Input::ButtonUp(unsigned button) {
    if (sink) {
        sink->Button(button, false);
        return;
    }
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    Sync();
}

void Input::Click(Point at, unsigned button) {
    MoveMouse(at);
    ButtonDown(button);
    ButtonUp(button);
}

void Input::DoubleClick(Point at, unsigned button, std::chrono::milliseconds gap) {
    Click(at, button);
    // A sink's desktop stamps each event when it takes it: back to back is a quick hand's pair.
    if (sink) {
        Click(at, button);
        return;
    }
    // The server holds the second press back by the gap. Sent back to back, the second press was now and then
    // never delivered: the window manager takes each press first for its click to focus and passes it on.
    XTestFakeButtonEvent(display, button, True, static_cast<unsigned long>(gap.count()));
    Sync();
    ButtonUp(button);
}

void Input::Drag(Point from, Point to, const DragOptions& options) {
    MoveMouse(from);
    ButtonDown();
    if (options.afterPress) {
        options.afterPress();
    }
    int steps = options.steps < 1 ? 1 : options.steps;
    for (int step = 1; step <= steps; ++step) {
        MoveMouse(from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps);
        if (options.afterStep) {
            options.afterStep(step);
        }
    }
    ButtonUp();
}

void Input::Key(KeySym key, bool down) {
    if (sink) {
        sink->Key(key, down);
        return;
    }
    KeyCode code = XKeysymToKeycode(display, key);
    if (code == 0) {
        return;
    }
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    Sync();
}

void Input::KeyDown(KeySym key) {
    Key(key, true);
}

void Input::KeyUp(KeySym key) {
    Key(key, false);
}

void Input::KeyTap(KeySym key, std::initializer_list<KeySym> modifiers) {
    for (KeySym modifier : modifiers) {
        KeyDown(modifier);
    }
    KeyDown(key);
    KeyUp(key);
    for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier) {
        KeyUp(*modifier);
    }
}

void Input::TypeText(std::string_view text) {
    for (char character : text) {
        KeySym key =
            character == '\n' ? XK_Return : static_cast<KeySym>(static_cast<unsigned char>(character));
        KeyCode code = XKeysymToKeycode(display, key);
        if (code == 0) {
            continue;
        }
        // The key's second level is the shifted one ('A' on the 'a' key, '!' on '1').
        bool shifted =
            XkbKeycodeToKeysym(display, code, 0, 0) != key && XkbKeycodeToKeysym(display, code, 0, 1) == key;
        if (shifted) {
            KeyTap(key, {XK_Shift_L});
        } else {
            KeyTap(key);
        }
    }
}

} // namespace desktop
