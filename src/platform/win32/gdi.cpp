/*
 * Carries the window-system drawing calls out with cairo and pango. A device context is a
 * registered handle that leads either to a window's backing surface or to a selected bitmap, and
 * the drawing calls reach that surface through ContextFor, which gives null for a context that is
 * gone. After drawing they let go of the cairo context and call DrawingDone, which flushes a
 * window's surface and marks the window for presenting. Bitmaps, brushes, fonts, contexts and
 * icons are owned by the shared Win32State, so handles are plain pointers into its tables and stay
 * good only until the matching delete call.
 */
#include "platform/win32/gdi.h"

#include "platform/model/model.h"
#include "platform/model/window_system.h"
#include "platform/resources/resource_table.h"
#include "platform/support/glib_ptr.h"
#include "platform/support/png_decode.h"
#include "platform/support/text.h"
#include "platform/win32/gdi_state.h"
#include "platform/win32/win32_state.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Either window or bitmap names the target, not both. A null brush or font stands for the stock
// null brush or the system font, so deleting a selected object only has to clear the field.
struct HDC__ {
    HWND window = nullptr;                    // a window's context draws into its backing surface
    HBITMAP bitmap = nullptr;                 // a memory context draws into its selected bitmap
    std::unique_ptr<HBITMAP__> defaultBitmap; // what a new memory context holds
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0x00FFFFFF;
    int bkMode = OPAQUE;
};

// The encoded bytes are kept beside the decoded picture so that IconPng can hand them back without
// encoding again.
struct HICON__ {
    platform::CairoSurface surface;
    std::vector<std::uint8_t> png;
};

namespace {

using FontDescription = platform::CHandle<PangoFontDescription, pango_font_description_free>;

// Owns the objects by address: erasing an entry destroys the object, and a handle that is not a
// key here is not a live created object.
std::map<GdiObject*, std::unique_ptr<GdiObject>>& Objects() {
    return platform::Win32State::Current().gdi.objects;
}

std::map<HDC, std::unique_ptr<HDC__>>& Contexts() {
    return platform::Win32State::Current().gdi.contexts;
}

HBRUSH__& StockNullBrush() {
    return platform::Win32State::Current().gdi.nullBrush;
}

HFONT__& SystemFont() {
    return platform::Win32State::Current().gdi.systemFont;
}

// The pointer is taken before the move, because it is both the key of the entry and the handle the
// caller gets.
template <class T> T* Register(std::unique_ptr<T> object) {
    T* raw = object.get();
    Objects().emplace(raw, std::move(object));
    return raw;
}

// A null window makes a memory context, which still needs a bitmap from the caller. The context
// lives until DeleteDC erases it.
HDC NewContext(HWND window) {
    auto dc = std::make_unique<HDC__>();
    dc->window = window;
    HDC raw = dc.get();
    Contexts().emplace(raw, std::move(dc));
    return raw;
}

// Looks the handle up by address without reading through it, so a context already erased can be
// asked about.
bool Valid(HDC dc) {
    return dc && Contexts().count(dc);
}

// Sets one of a context's drawing settings and returns what it was; 0 for no context.
template <class Value> Value ExchangeSetting(HDC dc, Value HDC__::*setting, Value value) {
    return Valid(dc) ? std::exchange(dc->*setting, value) : 0;
}

// Cairo takes channels from 0 to 1, so a channel of 255 becomes 1.0 and one of 51 becomes 0.2.
void SetSourceColor(cairo_t* context, COLORREF color) {
    cairo_set_source_rgb(context, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                         GetBValue(color) / 255.0);
}

} // namespace

namespace platform {

// The window is looked up again on each call instead of its surface being kept in the context, so
// a context that outlives its window's record gives null.
cairo_surface_t* SurfaceOf(HDC dc) {
    if (!Valid(dc))
        return nullptr;
    if (dc->window) {
        WindowRecord* record = Windows().Find(dc->window);
        return record ? record->surface.get() : nullptr;
    }
    return dc->bitmap ? dc->bitmap->surface.get() : nullptr;
}

// The larger drawing is used only for a memory context whose bitmap has a file for it and only
// from scale 2 up. It is decoded on the first such draw and then kept in the bitmap.
cairo_surface_t* SourceSurfaceFor(HDC dc, int scale) {
    if (scale < 2 || !Valid(dc) || dc->window || !dc->bitmap || dc->bitmap->doubleSizeFile.empty())
        return SurfaceOf(dc);
    HBITMAP__& bitmap = *dc->bitmap;
    if (!bitmap.doubleSize) {
        int bitsPerPixel = 0;
        bitmap.doubleSize = DecodeBitmapPixels(bitmap.doubleSizeFile, bitsPerPixel);
        if (!bitmap.doubleSize) {
            // Forgetting the file makes the first test send later calls straight to SurfaceOf, so
            // a picture that cannot be decoded is tried once.
            bitmap.doubleSizeFile = {};
            return SurfaceOf(dc);
        }
        // With a device scale of 2, a picture 64 pixels wide measures 32 units, so callers can use
        // the same source coordinates as for the normal picture.
        cairo_surface_set_device_scale(bitmap.doubleSize.get(), 2, 2);
    }
    return bitmap.doubleSize.get();
}

CairoContext ContextFor(HDC dc) {
    cairo_surface_t* surface = SurfaceOf(dc);
    if (!surface)
        return nullptr;
    CairoContext context(cairo_create(surface));
    // SurfaceOf gave a surface, so dc has passed Valid and can be read here.
    if (dc->window)
        Windows().ClipOutShownViews(context.get(), dc->window);
    return context;
}

// Call it after the cairo context is released and before the device context is deleted: it does
// nothing for a context that is no longer registered. Drawing into a memory context needs no
// presenting.
void DrawingDone(HDC dc) {
    if (Valid(dc) && dc->window) {
        if (cairo_surface_t* surface = SurfaceOf(dc))
            cairo_surface_flush(surface);
        Windows().MarkPresent(dc->window);
    }
}

// Never gives null: an unknown context and one with no font selected both get the system font.
HFONT CurrentFont(HDC dc) {
    return Valid(dc) && dc->font ? dc->font : &SystemFont();
}

// Gives families in order of preference, then the style words; the size is left to LayoutFor.
// Arial with weight 700 and italic gives "Liberation Sans, Noto Sans CJK SC Bold Italic". Weights
// under 600 add no word.
std::string FontDescriptionFor(const HFONT__& font) {
    const std::string face = Utf16ToUtf8(font.face);
    std::string family;
    if (face == "Arial")
        family = "Liberation Sans, Noto Sans CJK SC";
    else if (face == "宋体" || face == "SimSun")
        family = "Noto Serif CJK SC, Noto Sans CJK SC";
    else
        family = "DejaVu Sans, Noto Sans CJK SC";
    std::string description = family;
    if (font.weight >= 600)
        description += " Bold";
    if (font.italic)
        description += " Italic";
    return description;
}

namespace detail {

// With a cairo context the layout is ready to be shown on it. Without one it serves measuring
// only, and shares a single pango context that is made on first use and kept in GdiState.
GObjectPtr<PangoLayout> LayoutFor(cairo_t* context, const HFONT__& font, const std::u16string& text) {
    GObjectPtr<PangoLayout> layout;
    if (context) {
        layout.reset(pango_cairo_create_layout(context));
    } else {
        GObjectPtr<PangoContext>& measuring = Win32State::Current().gdi.measuring;
        if (!measuring)
            measuring.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()));
        layout.reset(pango_layout_new(measuring.get()));
    }
    FontDescription description(pango_font_description_from_string(FontDescriptionFor(font).c_str()));
    // An absolute size is in pango units per device unit, so the font height stays in pixels
    // whatever the font map's resolution: 11 pixels are passed as 11 * 1024 = 11264.
    pango_font_description_set_absolute_size(description.get(), font.pixelHeight * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), description.get());
    const std::string utf8 = Utf16ToUtf8(text);
    // Pango wants the length in bytes, so it is taken from the UTF-8 text and not from the UTF-16
    // one.
    pango_layout_set_text(layout.get(), utf8.c_str(), int(utf8.size()));
    return layout;
}

} // namespace detail

using detail::LayoutFor;

// No width is set on the layout, so lines are not wrapped and the extent is that of the text as
// written.
SIZE TextExtent(const HFONT__& font, const std::u16string& text) {
    GObjectPtr<PangoLayout> layout = LayoutFor(nullptr, font, text);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    return {width, height};
}

SIZE DialogBaseUnits(const std::u16string& face, int pointSize, int weight, bool italic) {
    HFONT__ font;
    font.face = face;
    // Points become pixels at 96 to the inch: 8 points give 10.67, rounded to 11.
    font.pixelHeight = int(std::lround(pointSize * 96.0 / 72.0));
    font.weight = weight;
    font.italic = italic;
    SIZE extent = TextExtent(font, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Averages over the 52 letters with rounding: a width of 320 gives 320 / 26 = 12, then (12 +
    // 1) / 2 = 6.
    return {(extent.cx / 26 + 1) / 2, extent.cy};
}

// The hollow flag is what makes FillRect leave the target alone when it is given the stock null
// brush.
GdiState::GdiState() {
    nullBrush.hollow = true;
    systemFont.face = u"MS Shell Dlg";
    systemFont.pixelHeight = 11;
}

// Defined here because the owning pointers need the full HDC__ and HICON__ types to delete them,
// and the header only declares those.
GdiState::~GdiState() = default;

cairo_surface_t* IconSurface(HICON icon) {
    return icon ? icon->surface.get() : nullptr;
}

std::vector<std::uint8_t> IconPng(HICON icon) {
    return icon ? icon->png : std::vector<std::uint8_t>{};
}

// The vector holds pointers to the icons, so handles given out earlier stay good when it grows.
// Bytes that do not decode add nothing and give null.
HICON IconFromPng(std::span<const std::uint8_t> bytes) {
    CairoSurface surface = DecodePng(bytes);
    if (!surface)
        return nullptr;
    auto& icons = Win32State::Current().gdi.icons;
    icons.push_back(std::make_unique<HICON__>(
        HICON__{std::move(surface), std::vector<std::uint8_t>(bytes.begin(), bytes.end())}));
    return icons.back().get();
}

} // namespace platform

using platform::CairoContext;

// Each call makes a new context with default settings, which the caller must give back through
// ReleaseDC or DeleteDC.
HDC GetDC(HWND window) {
    return platform::Windows().IsWindow(window) ? NewContext(window) : nullptr;
}

// A window has one backing surface here, so this context has the same origin and extent as the one
// from GetDC.
HDC GetWindowDC(HWND window) {
    return GetDC(window);
}

int ReleaseDC(HWND, HDC dc) {
    return DeleteDC(dc);
}

// A memory context starts with a 1 by 1 bitmap so that it has a surface before anything is
// selected. The context owns that bitmap and it is not in Objects(), so DeleteObject cannot free
// it and it goes with the context.
HDC CreateCompatibleDC(HDC) {
    HDC dc = NewContext(nullptr);
    dc->defaultBitmap = std::make_unique<HBITMAP__>();
    dc->defaultBitmap->surface = platform::MakeImageSurface(1, 1);
    dc->bitmap = dc->defaultBitmap.get();
    return dc;
}

// Objects still held when the platform went were freed with it; letting go of them later does nothing.
BOOL DeleteDC(HDC dc) {
    return platform::Win32State::Exists() && Contexts().erase(dc) ? TRUE : FALSE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    platform::WindowRecord* record = platform::Windows().Find(window);
    if (!record)
        return nullptr;
    // The flags are read and cleared before WM_ERASEBKGND is sent, so one that is set again while
    // the message is handled is not lost.
    const bool erase = record->needsErase;
    record->needsPaint = false;
    record->needsErase = false;
    HDC dc = NewContext(window);
    paint->hdc = dc;
    paint->rcPaint = platform::Windows().ClientRect(window);
    // An answer of 0 means the window did not erase its background, and fErase then tells the
    // paint code to do it.
    paint->fErase = erase ? (platform::Windows().Send(window, WM_ERASEBKGND, WPARAM(dc), 0) == 0) : FALSE;
    return dc;
}

// The order matters: once the context is deleted, DrawingDone would no longer find it and the
// window would not be marked for presenting.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    platform::DrawingDone(paint->hdc);
    return DeleteDC(paint->hdc);
}

// Width and height are in logical units, and the surface is made for the windows' device scale.
// GetObjectW divides that scale out again.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    auto bitmap = std::make_unique<HBITMAP__>();
    bitmap->surface = platform::MakeImageSurface(width, height, platform::Windows().DeviceScale());
    return Register(std::move(bitmap));
}

// The kind of object decides which slot is replaced, and the old occupant is returned so that the
// caller can select it back. The object must still be alive, since the casts read it; it is not
// looked up in Objects(), where stock objects are absent.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!Valid(dc) || !object)
        return nullptr;
    if (auto* bitmap = dynamic_cast<HBITMAP>(object)) {
        // A window's context has its target fixed, so a bitmap is refused.
        if (dc->window)
            return nullptr;
        HGDIOBJ previous = dc->bitmap;
        dc->bitmap = bitmap;
        return previous;
    }
    if (auto* brush = dynamic_cast<HBRUSH>(object)) {
        HGDIOBJ previous = dc->brush;
        dc->brush = brush;
        // An empty slot is reported as the stock null brush, which gives the caller something it
        // can select back later.
        return previous ? previous : &StockNullBrush();
    }
    if (auto* font = dynamic_cast<HFONT>(object)) {
        HGDIOBJ previous = platform::CurrentFont(dc);
        dc->font = font;
        return previous;
    }
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (!platform::Win32State::Exists())
        return FALSE;
    // Objects still selected into a context are detached from it first.
    for (auto& [handle, dc] : Contexts()) {
        // This has to come before the erase below, or contexts would keep pointers to a freed
        // object. A memory context returns to its own 1 by 1 bitmap and so still has a surface.
        if (dc->bitmap == object)
            dc->bitmap = dc->defaultBitmap.get();
        if (dc->brush == object)
            dc->brush = nullptr;
        if (dc->font == object)
            dc->font = nullptr;
    }
    // Stock objects and the contexts' own default bitmaps are not in the table, so for them the
    // answer is FALSE.
    return Objects().erase(object) ? TRUE : FALSE;
}

// Sizes are reported in logical units: a surface 64 pixels wide with a device scale of 2 gives 32.
// The result is the size of the structure, or 0 on failure with info left untouched.
int GetObjectW(HBITMAP bitmap, BITMAP* info) {
    if (!bitmap || !Objects().count(bitmap) || !info)
        return 0;
    const int scale = platform::DeviceScaleOf(bitmap->surface.get());
    info->bmWidth = cairo_image_surface_get_width(bitmap->surface.get()) / scale;
    info->bmHeight = cairo_image_surface_get_height(bitmap->surface.get()) / scale;
    info->bmBitsPixel = WORD(bitmap->bitsPerPixel);
    return int(sizeof(BITMAP));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_unique<HBRUSH__>();
    brush->color = color;
    return Register(std::move(brush));
}

// Only the null brush is known; any other number gives null.
HGDIOBJ GetStockObject(int which) {
    return which == NULL_BRUSH ? &StockNullBrush() : nullptr;
}

HFONT CreateFontIndirectW(const LOGFONTW& logFont) {
    auto font = std::make_unique<HFONT__>();
    font->face = logFont.lfFaceName;
    // The sign of the height is dropped, so -16 and 16 both give 16 pixels, and 0 gives the
    // default of 12.
    font->pixelHeight = logFont.lfHeight < 0 ? -logFont.lfHeight : (logFont.lfHeight ? logFont.lfHeight : 12);
    font->weight = logFont.lfWeight ? logFont.lfWeight : 400;
    font->italic = logFont.lfItalic != 0;
    return Register(std::move(font));
}

namespace platform {

// Reads the header fields at their fixed offsets, then turns each row into cairo's 32-bit pixels.
// bitsPerPixel can be set even when the result is null, so use it only with a picture.
CairoSurface DecodeBitmapPixels(std::span<const std::uint8_t> bytes, int& bitsPerPixel) {
    // Values are put together byte by byte, low byte first, so neither the alignment of the data
    // nor the byte order of the machine matters.
    auto read16 = [&](std::size_t at) { return std::uint32_t(bytes[at] | (bytes[at + 1] << 8)); };
    auto read32 = [&](std::size_t at) { return read16(at) | (read16(at + 2) << 16); };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return nullptr;
    const std::uint32_t pixelOffset = read32(10);
    const std::uint32_t headerSize = read32(14);
    const int width = int(read32(18));
    const int rawHeight = int(read32(22));
    bitsPerPixel = int(read16(28));
    const std::uint32_t compression = read32(30);
    std::uint32_t paletteSize = read32(46);
    if (width <= 0 || rawHeight == 0 || compression != 0 || (bitsPerPixel != 24 && bitsPerPixel != 8))
        return nullptr;
    // A positive height means that the file stores the bottom row first; a negative one means top
    // row first.
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    // A count of zero stands for the full table of 256 colours.
    if (bitsPerPixel == 8 && paletteSize == 0)
        paletteSize = 256;
    const std::size_t paletteAt = 14 + headerSize;
    // File rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 words, so 16 bytes for 15 bytes of colour.
    const std::size_t stride = ((std::size_t(width) * bitsPerPixel + 31) / 32) * 4;
    if (pixelOffset + stride * height > bytes.size() || paletteAt + paletteSize * 4 > bytes.size())
        return nullptr;
    platform::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int surfaceStride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bytes.data() + pixelOffset + stride * (bottomUp ? height - 1 - y : y);
        auto* out = reinterpret_cast<std::uint32_t*>(data + surfaceStride * y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* bgr =
                bitsPerPixel == 24 ? row + x * 3 : bytes.data() + paletteAt + row[x] * 4;
            // An index past the colour table rejects the whole picture. bgr has only been computed
            // so far; it is read after this test.
            if (bitsPerPixel == 8 && row[x] >= paletteSize)
                return nullptr;
            // The file stores blue, green, red: bytes 0x10, 0x20, 0x30 become 0xFF302010.
            out[x] = 0xFF000000u | (std::uint32_t(bgr[2]) << 16) | (std::uint32_t(bgr[1]) << 8) | bgr[0];
        }
    }
    // Cairo must be told that the pixels were written behind its back, or it could go on using
    // what it had cached.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

} // namespace platform

HBITMAP DecodeBitmapFile(std::span<const std::uint8_t> bytes) {
    int bitsPerPixel = 0;
    platform::CairoSurface surface = platform::DecodeBitmapPixels(bytes, bitsPerPixel);
    if (!surface)
        return nullptr;
    auto bitmap = std::make_unique<HBITMAP__>();
    bitmap->surface = std::move(surface);
    // The file's own depth is kept for GetObjectW to report, although the surface holds 32-bit
    // pixels.
    bitmap->bitsPerPixel = bitsPerPixel;
    return Register(std::move(bitmap));
}

HBITMAP LoadBitmapW(HINSTANCE, int number) {
    auto bytes = platform::FindResourceBytes(platform::ResourceType::Bitmap, number);
    HBITMAP bitmap = bytes ? DecodeBitmapFile(*bytes) : nullptr;
    // Only a view of the larger file is stored, so its bytes must outlive the bitmap;
    // SourceSurfaceFor decodes it when needed. An empty view means there is no larger drawing.
    if (bitmap)
        bitmap->doubleSizeFile = platform::FindResourceBytes(platform::ResourceType::Bitmap, number, 2)
                                     .value_or(std::span<const std::uint8_t>{});
    return bitmap;
}

// Equal source and target sizes make the scale 1. The raster operation is ignored, here and in
// StretchBlt: pixels are always copied.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD) {
    return StretchBlt(target, x, y, width, height, source, sourceX, sourceY, width, height, SRCCOPY);
}

BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD) {
    CairoContext context = platform::ContextFor(target);
    const int targetScale = platform::DeviceScaleOf(platform::SurfaceOf(target));
    cairo_surface_t* sourceSurface = platform::SourceSurfaceFor(source, targetScale);
    if (!context || !sourceSurface || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return FALSE;
    cairo_surface_flush(sourceSurface);
    // The clip is set in target units before the scaling, and it is what confines cairo_paint to
    // the rectangle.
    cairo_rectangle(context.get(), x, y, width, height);
    cairo_clip(context.get());
    // Moves the origin to the target corner, scales, then shifts the source back by its own
    // corner. Copying 50 by 25 from (5, 5) to 100 by 50 at (10, 20) scales by 2 and puts source
    // point (5, 5) at (10, 20).
    cairo_translate(context.get(), x, y);
    cairo_scale(context.get(), double(width) / sourceWidth, double(height) / sourceHeight);
    cairo_set_source_surface(context.get(), sourceSurface, -sourceX, -sourceY);
    // Pixels are copied as they are, but a picture with fewer device pixels than the target is stretched
    // smoothly rather than in blocks.
    const bool coarser = platform::DeviceScaleOf(sourceSurface) < targetScale;
    cairo_pattern_set_filter(cairo_get_source(context.get()),
                             coarser ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(context.get());
    context.reset();
    platform::DrawingDone(target);
    return TRUE;
}

// Fills with the brush passed in, not the one selected into the context. The colour replaces what
// was there instead of blending with it.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    CairoContext context = platform::ContextFor(dc);
    if (!context || !rect || !brush || brush->hollow)
        return 0;
    SetSourceColor(context.get(), brush->color);
    cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(context.get(), rect->left, rect->top, rect->Width(), rect->Height());
    cairo_fill(context.get());
    context.reset();
    platform::DrawingDone(dc);
    return 1;
}

int SetBkMode(HDC dc, int mode) {
    return ExchangeSetting(dc, &HDC__::bkMode, mode);
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    return ExchangeSetting(dc, &HDC__::textColor, color);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    return ExchangeSetting(dc, &HDC__::bkColor, color);
}

// Returns the height of the laid-out text, even where the clip to the rectangle cuts it off, and 0
// if nothing could be drawn.
int DrawTextW(HDC dc, const std::u16string& text, RECT* rect, UINT format) {
    CairoContext context = platform::ContextFor(dc);
    if (!context || !rect)
        return 0;
    platform::GObjectPtr<PangoLayout> layout =
        platform::LayoutFor(context.get(), *platform::CurrentFont(dc), text);
    if (format & DT_WORDBREAK && !(format & DT_SINGLELINE)) {
        pango_layout_set_width(layout.get(), rect->Width() * PANGO_SCALE);
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    // Pango centres lines within the layout's width, so the alignment has no effect on a single
    // line unless a width is set.
    if (format & DT_CENTER) {
        pango_layout_set_width(layout.get(), rect->Width() * PANGO_SCALE);
        pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
    }
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    int top = rect->top;
    // In a rectangle 30 high, text 14 high starts (30 - 14) / 2 = 8 below the top.
    if ((format & DT_VCENTER) && (format & DT_SINGLELINE))
        top = rect->top + (rect->Height() - height) / 2;
    cairo_rectangle(context.get(), rect->left, rect->top, rect->Width(), rect->Height());
    cairo_clip(context.get());
    if (dc->bkMode == OPAQUE) {
        SetSourceColor(context.get(), dc->bkColor);
        // The background covers only the text's extent, not the whole rectangle, so centring is
        // worked out by hand: text 40 wide in a rectangle 100 wide starts 30 from its left.
        int left = format & DT_CENTER ? rect->left + (rect->Width() - width) / 2 : rect->left;
        cairo_rectangle(context.get(), left, top, width, height);
        cairo_fill(context.get());
    }
    SetSourceColor(context.get(), dc->textColor);
    // The layout starts at the rectangle's left edge even for centred text, because pango adds the
    // centring offset itself; starting at the offset would shift it twice.
    cairo_move_to(context.get(), rect->left, top);
    pango_cairo_show_layout(context.get(), layout.get());
    context.reset();
    platform::DrawingDone(dc);
    return height;
}

// Draws the icon at its own size with cairo's default operator, so its transparent parts let the
// target show through.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    CairoContext context = platform::ContextFor(dc);
    if (!context || !icon)
        return FALSE;
    cairo_set_source_surface(context.get(), icon->surface.get(), x, y);
    cairo_paint(context.get());
    context.reset();
    platform::DrawingDone(dc);
    return TRUE;
}

// Only the icon width and height are answered; any other index gives 0.
int GetSystemMetrics(int index) {
    return index == SM_CXICON || index == SM_CYICON ? 32 : 0;
}
