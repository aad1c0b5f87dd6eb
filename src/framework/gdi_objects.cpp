/*
 * Wraps drawing handles and keeps track of who must release them. A CGdiObject owns the handle
 * Attach accepted until Detach or DeleteObject. A CDC deletes its context in the destructor if
 * CreateCompatibleDC made it, which the owned flag records. Paint and client contexts are not
 * owned in that sense: their destructors hand them back with EndPaint or ReleaseDC.
 */
#include "framework/gdi_objects.h"

#include "framework/wnd.h"

#include <cmath>

BOOL CGdiObject::Attach(HGDIOBJ object) {
    // FALSE means the handle was not taken, either because it is null or because the object
    // already holds one.
    if (!object || m_hObject)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detach clears the member first, so a second call, such as the destructor's, finds nothing to
    // delete.
    return ::DeleteObject(Detach());
}

BOOL CBitmap::LoadBitmap(int number) {
    return Attach(::LoadBitmapW(AfxGetResourceHandle(), number));
}

int CBitmap::GetBitmap(BITMAP* info) const {
    return ::GetObjectW(static_cast<HBITMAP>(m_hObject), info);
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return Attach(::CreateSolidBrush(color));
}

BOOL CFont::CreatePointFont(int pointTenths, const std::u16string& face, void*) {
    LOGFONTW font;
    // Tenths of a point become pixels at 96 to the inch: 90 is 9 points, 12 pixels, stored as -12
    // to mean character height.
    font.lfHeight = -LONG(std::lround(pointTenths / 10.0 * 96.0 / 72.0));
    font.lfFaceName = face;
    return Attach(::CreateFontIndirectW(font));
}

CDC::~CDC() {
    if (owned)
        DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC* reference) {
    m_hDC = ::CreateCompatibleDC(reference ? reference->m_hDC : nullptr);
    owned = m_hDC != nullptr;
    return owned ? TRUE : FALSE;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    BOOL result = ::DeleteDC(m_hDC);
    m_hDC = nullptr;
    owned = false;
    return result;
}

BOOL CDC::Attach(HDC dc) {
    // The owned flag is not set here, so a context attached to a fresh CDC is left alone by the
    // destructor.
    m_hDC = dc;
    return dc ? TRUE : FALSE;
}

HDC CDC::Detach() {
    HDC dc = m_hDC;
    m_hDC = nullptr;
    owned = false;
    return dc;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!bitmap)
        return nullptr;
    // Returns the wrapper last selected through this overload, which is null the first time, as
    // the context's initial bitmap has no wrapper.
    CBitmap* previous = selectedWrapper;
    ::SelectObject(m_hDC, bitmap->m_hObject);
    selectedWrapper = bitmap;
    return previous;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    return ::SelectObject(m_hDC, object);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY,
                        sourceWidth, sourceHeight, rop);
}

int CDC::SetBkMode(int mode) {
    return ::SetBkMode(m_hDC, mode);
}

COLORREF CDC::SetTextColor(COLORREF color) {
    return ::SetTextColor(m_hDC, color);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    return ::DrawIcon(m_hDC, x, y, icon);
}

CPaintDC::CPaintDC(CWnd* painted) : window(painted->m_hWnd) {
    m_hDC = ::BeginPaint(window, &m_ps);
}

CPaintDC::~CPaintDC() {
    if (m_hDC)
        ::EndPaint(window, &m_ps);
    m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* painted) : window(painted->m_hWnd) {
    m_hDC = ::GetDC(window);
}

CClientDC::~CClientDC() {
    if (m_hDC)
        ::ReleaseDC(window, m_hDC);
    m_hDC = nullptr;
}
