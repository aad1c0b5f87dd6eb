// CWnd: the framework object that stands for one window, answering its messages through its message map.
#pragma once

#include "framework/event_sink.h"
#include "framework/message_map.h"
#include "platform/model/window_system.h"

#include <string>

class CWnd : public platform::WindowProcedure {
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    static CWnd* FromHandlePermanent(HWND window);

    // Binds this object to an existing window, which then answers through this object first.
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(int id, CWnd* parent);
    BOOL Attach(HWND window);
    HWND Detach();
    virtual BOOL DestroyWindow();

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual const MessageMap& GetMessageMap() const;
    virtual BOOL PreTranslateMessage(MSG* message);
    virtual void PreSubclassWindow() {}
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Passes the message being handled on to the default processing.
    LRESULT Default();
    virtual void PostNcDestroy() {}
    // The browser events of this window's controls; none unless a window declares its map.
    virtual const EventSinkMap* GetEventSinkMap() const { return nullptr; }
    bool FireBrowserEvent(int controlId, DISPID dispid, BrowserEventArgs& args);
    // A child reflects WM_DRAWITEM here.
    virtual void DrawItem(DRAWITEMSTRUCT*) {}

    BOOL ShowWindow(int command);
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ScreenToClient(RECT* rect) const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    void SetWindowText(const std::u16string& text);
    std::u16string GetWindowText() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    HICON SetIcon(HICON icon, BOOL big);
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    CWnd* SetActiveWindow();
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetFont(HFONT font, BOOL redraw = TRUE);
    HDC GetDC();
    HDC GetWindowDC();
    int ReleaseDC(HDC dc);
    UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds);
    BOOL KillTimer(UINT_PTR id);
    BOOL IsWindow() const;

protected:
    // Creates the window with this object answering from WM_CREATE on.
    BOOL CreateWindowFor(const platform::CreateParams& params);

private:
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage current{};
    bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

CWnd* AfxGetMainWnd();

// Installs the framework's walk of PreTranslateMessage from a message's window up to its top-level window.
void AfxInstallPreTranslate();
