// The window model: handles, classes, owners, geometry, visibility, z-order and synchronous messages, with
// the rules the launcher's code relies on. Displays mirror it; tests read it.
#pragma once

#include "platform/contract/display.h"
#include "platform/contract/win_types.h"
#include "platform/support/cairo_handles.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct HFONT__;
using HFONT = HFONT__*;

namespace platform {

// Whatever answers a window's messages: a framework object, or a built-in class behaviour.
class WindowProcedure {
public:
    virtual ~WindowProcedure() = default;
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

struct LayeredState {
    bool attributesSet = false;
    COLORREF colorKey = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
    CairoSurface perPixel; // set by UpdateLayeredWindow
};

// Something a layer above ties to one window: it lives exactly as long as the window's record.
class WindowAttachment {
public:
    virtual ~WindowAttachment() = default;
};

struct WindowRecord {
    HWND handle = nullptr;
    std::string className;
    HWND parent = nullptr; // for child windows
    HWND owner = nullptr;  // for top-level windows
    int controlId = 0;
    int dialogTemplate = 0; // the template a dialog was made from; 0 for other windows
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect; // screen coordinates for top-level windows, parent client coordinates for children
    std::u16string text;
    bool minimized = false;
    bool hiddenByOwnerMinimize = false;
    HWND lastFocus = nullptr; // a top-level window's control that had the keyboard last
    std::unique_ptr<WindowProcedure> classProcedure; // the class's own behaviour
    WindowProcedure* procedure = nullptr;            // who answers first (a subclass, else the class)
    std::vector<HWND> children;                      // bottom to top
    CairoSurface surface; // none while its top-level window is hidden, and none for a native view's window
    bool needsPaint = false;
    bool needsErase = false;
    LayeredState layered;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    HFONT font = nullptr;
    std::unique_ptr<NativeBrowser> native;
    std::unique_ptr<WindowAttachment> attachment;
    // Dispatches that reached the window and have not returned; a destroyed record is kept until none is
    // left.
    int dispatching = 0;
    bool destroying = false; // its destruction has begun: destroying it again does nothing
    bool destroyed = false;  // gone from the model; only a dispatch still running holds it

    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool IsChild() const { return (style & WS_CHILD) != 0; }
    SIZE Size() const { return {rect.Width(), rect.Height()}; }
};

// Creates the built-in behaviour of a window class ("Button", "Static", "#32770", ...).
using ClassFactory = std::function<std::unique_ptr<WindowProcedure>()>;

struct CreateParams {
    std::string className;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;
    HWND parentOrOwner = nullptr;
    int controlId = 0;
    int dialogTemplate = 0;
    WindowProcedure* subclass = nullptr; // answers from WM_CREATE on, before the class behaviour
};

// The answer of a window whose class has no behaviour of its own; the layer above the model provides it.
using MessageProcedure = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class WindowSystem {
public:
    WindowSystem(WindowDisplay& display, MessageProcedure defaultProcedure);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // Keeps a window's record, and so its class procedure and native view, alive while something runs on its
    // behalf: a message's dispatch, a browser event. A window destroyed meanwhile leaves the model at once
    // and its record goes when the outermost hold ends, so a handler may destroy the window it runs in.
    class Hold {
    public:
        Hold(WindowSystem& windows, HWND window);
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold();
        WindowRecord* Record() const { return record; } // null when the window was not there to hold
    private:
        WindowSystem& windows;
        WindowRecord* record;
    };

    void RegisterClass(const std::string& className, ClassFactory factory);

    HWND Create(const CreateParams& params);
    void Destroy(HWND window);
    // Destroys every top-level window (and with them every child), as the platform goes.
    void DestroyAll();
    bool IsWindow(HWND window) const;
    WindowRecord* Find(HWND window);
    const WindowRecord* Find(HWND window) const;

    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void SetProcedure(HWND window, WindowProcedure* procedure);

    bool Show(HWND window, int command);
    void SetPosition(HWND window, HWND insertAfter, RECT rect, UINT flags);
    RECT WindowRect(HWND window) const; // screen coordinates
    RECT ClientRect(HWND window) const; // (0, 0, width, height)
    POINT ClientToScreen(HWND window, POINT point) const;
    HWND TopLevelOf(HWND window) const;
    HWND ChildById(HWND parent, int id) const;
    void SetText(HWND window, std::u16string text);
    DWORD Style(HWND window, int index) const;
    void SetStyle(HWND window, int index, DWORD value);
    // Activation moves the keyboard: the window that loses it hears WM_ACTIVATE first, then the one that
    // gains it, whose answer (a dialog's) gives the keyboard to one of its controls.
    HWND SetActive(HWND window);
    HWND Active() const { return active; }
    std::vector<HWND> TopLevelHandles() const { return topLevels; } // bottom to top
    std::vector<HWND> OwnedBy(HWND owner) const;
    bool ReallyVisible(HWND window) const; // the window and all its parents

    // Painting: invalidated windows are painted in one pass when the loop is idle, then presented.
    void Invalidate(HWND window, bool erase);
    void UpdateNow(HWND window);
    void PaintPending();
    void PaintPassStarted() { paintSource = 0; } // the idle pass runs: its source is done
    void MarkPresent(HWND window);
    // Device pixels to a logical pixel of the display: windows' surfaces and compatible bitmaps have as many.
    int DeviceScale() { return display.DeviceScale(); }
    // The composed picture of a top-level window, as the display gets it (tests read it too).
    CairoSurface Compose(HWND topLevel) const;

    // Clips a drawing into the window (or its frame) to leave out the shown native views inside it.
    void ClipOutShownViews(cairo_t* context, HWND window) const;

    // Tells a native child's view where its control is and whether it is seen.
    void PlaceNative(HWND window);

private:
    friend class DisplayReports; // the window manager's moves, minimising and close requests

    void UserMoved(HWND window, POINT topLeft);
    void UserMinimized(HWND window, bool minimized);
    void Release(WindowRecord& record);
    void DestroyOne(HWND window);
    void ApplyVisibility(WindowRecord& record, bool visible);
    void ReleaseSurfaces(WindowRecord& record);
    void RestoreSurfaces(WindowRecord& record);
    void NotifyDisplay(const WindowRecord& record);
    void SchedulePaint();
    void PaintTree(HWND window);
    void ComposeInto(cairo_t* context, const WindowRecord& record, int offsetX, int offsetY) const;
    void AddShownViewHoles(cairo_t* context, const WindowRecord& parent, const RECT& origin, bool& any) const;
    void PresentDirty();
    void Minimize(WindowRecord& record);
    void Restore(WindowRecord& record);
    // A hidden window is active no more, and its controls lose the keyboard. A minimised one stays active,
    // and its page keeps the keyboard for when the desktop restores it.
    void Deactivate(HWND window);
    void LeaveKeyboard(HWND topLevel);

    WindowDisplay& display;
    MessageProcedure defaultProcedure;
    std::map<std::string, ClassFactory> classes;
    std::map<HWND, std::unique_ptr<WindowRecord>> windows;
    std::vector<std::unique_ptr<WindowRecord>> retired; // destroyed, held by a dispatch still running
    std::vector<HWND> topLevels;                        // bottom to top
    std::vector<HWND> presentDirty;
    std::uintptr_t nextHandle = 0x10000;
    HWND active = nullptr;
    unsigned paintSource = 0;
};

// The window model of the platform alive now.
WindowSystem& Windows();

} // namespace platform
