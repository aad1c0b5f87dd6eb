// Device contexts, bitmaps, brushes, fonts and the drawing calls the launcher's windows make, drawing into
// the windows' backing surfaces exactly when the code draws.
#pragma once

#include "platform/contract/win_types.h"
#include "platform/support/cairo_handles.h"

#include <span>
#include <string>
#include <vector>

struct GdiObject {
    virtual ~GdiObject() = default;
};
struct HBITMAP__ : GdiObject {
    platform::CairoSurface surface;
    int bitsPerPixel = 32;
    // A resource's picture drawn at twice the size, for surfaces of a device scale of 2: its file, and the
    // picture decoded from it when first drawn.
    std::span<const std::uint8_t> doubleSizeFile;
    platform::CairoSurface doubleSize;
};
struct HBRUSH__ : GdiObject {
    COLORREF color = 0;
    bool hollow = false;
};
struct HFONT__ : GdiObject {
    std::u16string face;
    int pixelHeight = 12;
    int weight = 400;
    bool italic = false;
};
struct HDC__;
using HDC = HDC__*;
using HGDIOBJ = GdiObject*;
using HBITMAP = HBITMAP__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;

struct BITMAP {
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    WORD bmBitsPixel = 0;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

struct LOGFONTW {
    LONG lfHeight = 0; // negative: character height in pixels
    LONG lfWeight = 400;
    BYTE lfItalic = 0;
    BYTE lfCharSet = 1;
    std::u16string lfFaceName;
};

inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;

HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

HBITMAP CreateCompatibleBitmap(HDC reference, int width, int height);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectW(HBITMAP bitmap, BITMAP* info);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(int which);
HFONT CreateFontIndirectW(const LOGFONTW& font);
HBITMAP LoadBitmapW(HINSTANCE module, int number);
// A bitmap from the bytes of a Windows BMP file (24 bits, or 8 bits with a colour table).
HBITMAP DecodeBitmapFile(std::span<const std::uint8_t> bytes);

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int DrawTextW(HDC dc, const std::u16string& text, RECT* rect, UINT format);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
int GetSystemMetrics(int index);

namespace platform {

// The cairo context a device context draws with, set up for its target and origin; null if it has none.
CairoContext ContextFor(HDC dc);
// The surface behind a device context (a window's backing surface or the selected bitmap).
cairo_surface_t* SurfaceOf(HDC dc);
// The surface to draw a device context's picture from onto a surface of `scale`: the selected bitmap's larger
// drawing when it has one for that scale, else SurfaceOf.
cairo_surface_t* SourceSurfaceFor(HDC dc, int scale);
// The picture of a Windows BMP file (24 bits, or 8 bits with a colour table) and its bits per pixel; null
// when the file cannot be read.
CairoSurface DecodeBitmapPixels(std::span<const std::uint8_t> bytes, int& bitsPerPixel);
void DrawingDone(HDC dc);
HFONT CurrentFont(HDC dc);
// The pango font description for a window-system font, with the faces this desktop maps them to.
std::string FontDescriptionFor(const HFONT__& font);
SIZE TextExtent(const HFONT__& font, const std::u16string& text);
// Dialog base units of a template font: average character width and line height in pixels.
SIZE DialogBaseUnits(const std::u16string& face, int pointSize, int weight, bool italic);
// The decoded picture of an icon handle, or null.
cairo_surface_t* IconSurface(HICON icon);
HICON IconFromPng(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> IconPng(HICON icon);

} // namespace platform
