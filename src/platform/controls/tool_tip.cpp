// A tool-tip control: tools are windows with a text; relayed mouse moves over a tool show its tip after a
// short rest, any press or a move elsewhere hides it.
#include "platform/controls/controls.h"

#include "platform/model/model.h"
#include "platform/model/window_system.h"
#include "platform/win32/default_procedure.h"
#include "platform/win32/win32_state.h"

#include <glib.h>

#include <vector>

namespace platform {

namespace {

constexpr UINT showDelayMilliseconds = 400;

// A move onto a tool sets pending and starts the timer. When it fires, shownFor takes the tool's
// window, and Hide undoes whichever stage was reached.
class ToolTip final : public WindowProcedure {
public:
    // The timer holds a bare pointer to this object, so it must be gone before the object is.
    ~ToolTip() override { Hide(); }
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Relay(const MSG& message);
    void Hide();
    static gboolean ShowElapsed(gpointer self);

    std::vector<TOOLINFOW> tools;
    // Points into tools, so it must not outlive a change to that vector.
    const TOOLINFOW* pending = nullptr;
    HWND shownFor = nullptr;
    guint showSource = 0;
};

gboolean ToolTip::ShowElapsed(gpointer data) {
    auto* self = static_cast<ToolTip*>(data);
    // Returning G_SOURCE_REMOVE ends the source. Clearing the id first keeps Hide from removing a
    // source that no longer exists.
    self->showSource = 0;
    if (self->pending && Windows().ReallyVisible(self->pending->hwnd)) {
        ShellDisplay& display = CurrentDisplay().Shell();
        self->shownFor = self->pending->hwnd;
        // Uses the pointer's position now, not that of the move which started the timer.
        display.ShowToolTip(self->shownFor, self->pending->text, display.CursorPosition());
    }
    return G_SOURCE_REMOVE;
}

void ToolTip::Hide() {
    if (showSource) {
        g_source_remove(showSource);
        showSource = 0;
    }
    pending = nullptr;
    if (shownFor) {
        shownFor = nullptr;
        CurrentDisplay().Shell().HideToolTip();
    }
}

void ToolTip::Relay(const MSG& message) {
    if (message.message != WM_MOUSEMOVE) {
        if (message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN)
            Hide();
        return;
    }
    const TOOLINFOW* tool = nullptr;
    // The loop doesn't stop at a match, so when a window was added twice, the later tool wins.
    for (const TOOLINFOW& candidate : tools)
        if (candidate.hwnd == message.hwnd || HWND(candidate.uId) == message.hwnd)
            tool = &candidate;
    // Further moves over the same tool don't restart the delay: it counts 400 ms from the first
    // move onto it.
    if (tool == pending || (tool && tool->hwnd == shownFor))
        return;
    // Ends the earlier timer or tip first, so at most one timer runs.
    Hide();
    if (tool) {
        pending = tool;
        showSource = g_timeout_add(showDelayMilliseconds, ShowElapsed, this);
    }
}

LRESULT ToolTip::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TTM_ADDTOOLW: {
        const auto* tool = reinterpret_cast<const TOOLINFOW*>(lParam);
        if (!tool)
            return FALSE;
        TOOLINFOW copy = *tool;
        // With this flag the tool's window comes in uId. Copying it to hwnd lets the timer and the
        // comparisons use one field.
        if (copy.uFlags & TTF_IDISHWND)
            copy.hwnd = HWND(copy.uId);
        // push_back may move the elements and leave this pointer dangling. A timer still running
        // finds null and shows nothing.
        pending = nullptr;
        tools.push_back(copy);
        return TRUE;
    }
    case TTM_RELAYEVENT:
        if (lParam)
            Relay(*reinterpret_cast<const MSG*>(lParam));
        return 0;
    case WM_DESTROY:
        Hide();
        return 0;
    default:
        return DefaultWindowProcedure(window, message, wParam, lParam);
    }
}

class DialogClass final : public WindowProcedure {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        return DefaultDialogProcedure(window, message, wParam, lParam);
    }
};

} // namespace

// Defined in the controls' own source files; controls.h offers only RegisterBuiltInClasses.
std::unique_ptr<WindowProcedure> MakeButton();
std::unique_ptr<WindowProcedure> MakeStatic();
std::unique_ptr<WindowProcedure> MakeBrowserControl();

void RegisterBuiltInClasses() {
    WindowSystem& windows = Windows();
    // Factories are registered rather than objects, because pushed, image and tools are the state
    // of a single window.
    windows.RegisterClass(buttonClass, MakeButton);
    windows.RegisterClass(staticClass, MakeStatic);
    // SetBrowserEventSink casts the class procedure to BrowserControl on the strength of this
    // class name alone, so the name must stay tied to this factory.
    windows.RegisterClass(browserClass, MakeBrowserControl);
    windows.RegisterClass(toolTipClass, [] { return std::make_unique<ToolTip>(); });
    windows.RegisterClass(dialogClass, [] { return std::make_unique<DialogClass>(); });
}

} // namespace platform
