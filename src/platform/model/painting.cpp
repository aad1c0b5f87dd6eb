// Invalidation, the paint pass and the composition of a top-level window from its windows' backing surfaces.
#include "platform/model/window_system.h"

#include "platform/support/clip_holes.h"

#include <glib.h>

#include <algorithm>

namespace platform {

namespace {

gboolean PaintIdle(gpointer data) {
    auto* windows = static_cast<WindowSystem*>(data);
    windows->PaintPassStarted();
    windows->PaintPending();
    return G_SOURCE_REMOVE;
}

// Pixels of exactly the key colour become transparent; the others take the constant alpha.
void ApplyColorKey(cairo_surface_t* surface, const LayeredState& layered) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const std::uint32_t key = 0xFF000000u | (std::uint32_t(GetRValue(layered.colorKey)) << 16) |
                              (std::uint32_t(GetGValue(layered.colorKey)) << 8) | GetBValue(layered.colorKey);
    const bool useKey = layered.flags & LWA_COLORKEY;
    const std::uint32_t alpha = layered.flags & LWA_ALPHA ? layered.alpha : 255;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + stride * y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = row[x] | 0xFF000000u; // the window's own pixels are opaque
            if (useKey && pixel == key) {
                row[x] = 0;
            } else if (alpha == 255) {
                row[x] = pixel;
            } else {
                auto scale = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
                row[x] = (alpha << 24) | (scale((pixel >> 16) & 0xFF) << 16) |
                         (scale((pixel >> 8) & 0xFF) << 8) | scale(pixel & 0xFF);
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace

void WindowSystem::SchedulePaint() {
    if (!paintSource)
        paintSource = g_idle_add_full(G_PRIORITY_HIGH_IDLE + 20, PaintIdle, this, nullptr);
}

void WindowSystem::Invalidate(HWND window, bool erase) {
    WindowRecord* record = Find(window);
    if (!record)
        return;
    record->needsPaint = true;
    record->needsErase = record->needsErase || erase;
    SchedulePaint();
}

void WindowSystem::MarkPresent(HWND window) {
    HWND topLevel = TopLevelOf(window);
    if (!topLevel)
        return;
    if (std::find(presentDirty.begin(), presentDirty.end(), topLevel) == presentDirty.end())
        presentDirty.push_back(topLevel);
    SchedulePaint();
}

void WindowSystem::PaintTree(HWND window) {
    WindowRecord* record = Find(window);
    if (!record || !record->Visible())
        return;
    if (record->needsPaint) {
        Send(window, WM_PAINT, 0, 0);
        // A handler that does not paint still validates, so WM_PAINT never repeats on its own.
        if ((record = Find(window))) {
            record->needsPaint = false;
            record->needsErase = false;
        }
        MarkPresent(window);
    }
    if ((record = Find(window)))
        for (HWND child : std::vector<HWND>(record->children))
            PaintTree(child);
}

void WindowSystem::UpdateNow(HWND window) {
    PaintTree(window);
    PresentDirty();
}

void WindowSystem::PaintPending() {
    // A pass asked for directly takes the place of the one waiting for idle.
    if (paintSource) {
        g_source_remove(paintSource);
        paintSource = 0;
    }
    for (HWND topLevel : std::vector<HWND>(topLevels))
        PaintTree(topLevel);
    PresentDirty();
}

void WindowSystem::ComposeInto(cairo_t* context, const WindowRecord& record, int offsetX, int offsetY) const {
    cairo_save(context);
    cairo_rectangle(context, offsetX, offsetY, record.rect.Width(), record.rect.Height());
    cairo_clip(context);
    if (record.surface) {
        cairo_set_source_surface(context, record.surface.get(), offsetX, offsetY);
        cairo_paint(context);
    }
    for (HWND child : record.children) {
        const WindowRecord* childRecord = Find(child);
        if (childRecord && childRecord->Visible() && !childRecord->native)
            ComposeInto(context, *childRecord, offsetX + childRecord->rect.left,
                        offsetY + childRecord->rect.top);
    }
    cairo_restore(context);
}

// The display never shows a window's pixels where a shown native view covers it. A fresh surface's pages
// cost no memory until they are written, so leaving those areas out, both in the window's own picture and in
// the frame composed from it, keeps most of the game window's pictures out of memory. A colour key is applied
// to every pixel of a layered window's frame anyway, so its windows are drawn whole.
void WindowSystem::ClipOutShownViews(cairo_t* context, HWND window) const {
    const WindowRecord* record = Find(window);
    const WindowRecord* topLevel = Find(TopLevelOf(window));
    if (!record || !topLevel || (topLevel->exStyle & WS_EX_LAYERED))
        return;
    const RECT origin = WindowRect(window);
    bool any = false;
    AddShownViewHoles(context, *record, origin, any);
    if (any)
        cairo_clip(context);
}

// Walks the children without a list of its own: drawing calls this for every context it makes.
void WindowSystem::AddShownViewHoles(cairo_t* context, const WindowRecord& parent, const RECT& origin,
                                     bool& any) const {
    for (HWND child : parent.children) {
        const WindowRecord* record = Find(child);
        if (!record || !record->Visible())
            continue;
        if (record->native) {
            if (!any)
                cairo_rectangle(context, 0, 0, origin.Width(), origin.Height());
            any = true;
            const RECT rect = WindowRect(child);
            AddClipHole(context, rect.left - origin.left, rect.top - origin.top, rect.Width(), rect.Height());
        }
        AddShownViewHoles(context, *record, origin, any);
    }
}

CairoSurface WindowSystem::Compose(HWND topLevel) const {
    const WindowRecord* record = Find(topLevel);
    if (!record)
        return nullptr;
    // A per-pixel-alpha window shows its supplied picture and none of its children.
    if (record->layered.perPixel && (record->exStyle & WS_EX_LAYERED))
        return ShareSurface(record->layered.perPixel.get());
    CairoSurface composed =
        MakeImageSurface(record->rect.Width(), record->rect.Height(),
                         record->surface ? DeviceScaleOf(record->surface.get()) : display.DeviceScale());
    CairoContext context(cairo_create(composed.get()));
    ClipOutShownViews(context.get(), topLevel);
    ComposeInto(context.get(), *record, 0, 0);
    context.reset();
    if ((record->exStyle & WS_EX_LAYERED) && record->layered.attributesSet)
        ApplyColorKey(composed.get(), record->layered);
    return composed;
}

void WindowSystem::PresentDirty() {
    std::vector<HWND> dirty;
    dirty.swap(presentDirty);
    for (HWND topLevel : dirty) {
        const WindowRecord* record = Find(topLevel);
        if (!record || !record->Visible())
            continue;
        CairoSurface composed = Compose(topLevel);
        const bool layered = record->exStyle & WS_EX_LAYERED &&
                             (record->layered.perPixel ||
                              (record->layered.attributesSet &&
                               (record->layered.flags & LWA_COLORKEY || record->layered.alpha < 255)));
        display.Present(topLevel, {composed.get(), layered});
    }
}

void WindowSystem::PlaceNative(HWND window) {
    WindowRecord* record = Find(window);
    if (!record || !record->native)
        return;
    RECT rect = WindowRect(window);
    RECT topRect = WindowRect(TopLevelOf(window));
    rect = {rect.left - topRect.left, rect.top - topRect.top, rect.right - topRect.left,
            rect.bottom - topRect.top};
    record->native->Place(rect, ReallyVisible(window));
}

} // namespace platform
