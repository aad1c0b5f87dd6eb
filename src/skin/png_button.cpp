/*
 * Draws a button from one PNG that stacks four slices of equal height, using the first for normal,
 * the second for hover and the third for pressed. Mouse handlers update the hover flag and
 * invalidate the window, and DrawItem then picks the slice. GDI+ must be started before SetPng
 * decodes the image, and the window must exist by then, because SetPng resizes it and keeps a
 * Graphics on its DC.
 */
#include "skin/png_button.h"

#include "platform/win32/module.h"
#include "platform/win32/shell.h"
#include "platform/win32/win_api.h"
#include "skin/gdiplus_png.h"

#include <new>

// The Graphics draws on windowDC, so it has to go before that DC is released.
CPngButton::~CPngButton() {
    image.reset();
    graphics.reset();
    windowDC.reset();
}

const MessageMap& CPngButton::GetMessageMap() const {
    static const MessageMap map(&CButton::GetMessageMap(),
                                {
                                    OnMouseMessage(WM_MOUSEMOVE, &CPngButton::OnMouseMove),
                                    OnWmMouseHover(&CPngButton::OnMouseHover),
                                    OnWmMouseLeave(&CPngButton::OnMouseLeave),
                                    OnMouseMessage(WM_LBUTTONDOWN, &CPngButton::OnLButtonDownUp),
                                    OnMouseMessage(WM_LBUTTONUP, &CPngButton::OnLButtonDownUp),
                                    OnWmSetCursor(&CPngButton::OnSetCursor),
                                    OnWmEraseBkgnd(&CPngButton::OnEraseBkgnd),
                                });
    return map;
}

void CPngButton::StartGdiplus() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr) != Gdiplus::Ok)
        MessageBoxW(nullptr, u"Initialize GDI+ library failed", u"Error", MB_ICONERROR);
}

void CPngButton::SetPng(UINT number) {
    image.reset(LoadPngImage(AfxGetResourceHandle(), number));
    if (!image)
        return;
    imageWidth = int(image->GetWidth());
    imageHeight = int(image->GetHeight());
    // An 80 by 120 image gives a button 80 wide and 30 high.
    sliceHeight = imageHeight / 4;
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, imageWidth, sliceHeight, SWP_NOMOVE);
    HDC dc = ::GetWindowDC(m_hWnd);
    // On a repeated call this ends the old Graphics before the next line releases the DC it drew
    // on.
    graphics.reset(new (std::nothrow) Gdiplus::Graphics(dc));
    windowDC = {dc, WindowDCRelease{m_hWnd}};
}

void CPngButton::PreSubclassWindow() {
    // Owner draw makes the system ask for each repaint, which arrives in DrawItem.
    ModifyStyle(0, BS_OWNERDRAW, 0);
    CButton::PreSubclassWindow();
}

LRESULT CPngButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The second click of a double-click is one more press, so a quick double-click gives two clicks.
    if (message == WM_LBUTTONDBLCLK)
        message = WM_LBUTTONDOWN;
    return CButton::DefWindowProc(message, wParam, lParam);
}

void CPngButton::DrawItem(DRAWITEMSTRUCT* item) {
    if (!graphics || !image)
        return;
    // Pressed wins over hover. With slices 30 high, a pressed button copies from y 60.
    const int slice = (item->itemState & ODS_SELECTED) ? 2 : (hover ? 1 : 0);
    const Gdiplus::Rect destination{0, 0, imageWidth, sliceHeight};
    graphics->DrawImage(image.get(), destination, 0, slice * sliceHeight, imageWidth, sliceHeight,
                        Gdiplus::UnitPixel, nullptr);
}

void CPngButton::OnMouseMove(UINT, CPoint) {
    // The flag keeps further moves from asking again until OnMouseLeave clears it, as a leave
    // request ends once it is reported. If the call fails, the flag stays false and the next move
    // retries.
    if (!tracking) {
        TRACKMOUSEEVENT track;
        track.cbSize = sizeof(TRACKMOUSEEVENT);
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = m_hWnd;
        // One millisecond, so the hover picture does not wait for the usual delay.
        track.dwHoverTime = 1;
        tracking = _TrackMouseEvent(&track);
    }
    Default();
}

void CPngButton::OnMouseHover(UINT, CPoint) {
    hover = TRUE;
    Invalidate(TRUE);
}

void CPngButton::OnMouseLeave() {
    tracking = FALSE;
    hover = FALSE;
    Invalidate(TRUE);
}

// Invalidate only marks the window for repainting; Default lets the button track the press and
// raise the click.
void CPngButton::OnLButtonDownUp(UINT, CPoint) {
    Invalidate(TRUE);
    Default();
}

BOOL CPngButton::OnSetCursor(CWnd*, UINT, UINT) {
    ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
    // TRUE ends the handling here, so the default does not put the class cursor back.
    return TRUE;
}

BOOL CPngButton::OnEraseBkgnd(CDC*) {
    // Reporting the background as erased avoids a flash before each draw. Transparent parts of the
    // image therefore blend over what is already on the window.
    return TRUE;
}
