// The image button of every skinned window: an owner-drawn push button painted from a PNG strip of four equal
// slices stacked vertically (normal, hover, pressed, and one never drawn), with the hand cursor.
#pragma once

#include "framework/controls.h"
#include "platform/win32/gdiplus.h"

#include <memory>

class CPngButton : public CButton {
public:
    CPngButton() = default;
    ~CPngButton() override;

    // Starts the image library on this button's own token; a failure is reported and the button goes on.
    void StartGdiplus();
    // Gives the button its strip: it takes one slice's size and rises above its siblings.
    void SetPng(UINT number);

    const MessageMap& GetMessageMap() const override;
    void PreSubclassWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawItem(DRAWITEMSTRUCT* item) override;

    ULONG_PTR gdiplusToken = 0;
    std::unique_ptr<Gdiplus::Image> image;
    std::unique_ptr<Gdiplus::Graphics> graphics;
    BOOL tracking = FALSE;
    BOOL hover = FALSE;
    int imageWidth = 0;
    int imageHeight = 0;
    int sliceHeight = 0;

private:
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseHover(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDownUp(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    BOOL OnEraseBkgnd(CDC* dc);

    struct WindowDCRelease {
        HWND window;
        void operator()(HDC dc) const { ::ReleaseDC(window, dc); }
    };
    // The whole-window context `graphics` draws on, held while the button lives.
    std::unique_ptr<HDC__, WindowDCRelease> windowDC;
};
