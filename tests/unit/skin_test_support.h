// Shared pieces of the skin and dialog tests on the headless display: a fresh desktop per test, dialogs run
// modally with a deadline, and pixels read from composed windows and from the program's images.
#pragma once

#include "framework/dialog.h"
#include "framework/wnd.h"
#include "platform/controls/controls.h"
#include "platform/headless/headless_display.h"
#include "platform/model/message_loop.h"
#include "platform/model/window_system.h"
#include "platform/platform.h"
#include "platform/resources/resource_table.h"
#include "platform/support/png_decode.h"
#include "platform/win32/gdiplus.h"
#include "unit/dialog_test_support.h"
#include "unit/headless_desktop.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace skintest {

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxInstallPreTranslate();
        dialogtest::FailOnMissedDialogs(display);
    }
    void TearDown() override {
        dialogtest::ExpectNoDialogLeftUnanswered(display);
        platform::DispatchPending();
    }

    headlesstest::HeadlessDesktop desktop;
    platform::HeadlessDisplay& display = desktop.display;
};

// The result a modal run gets when its deadline ends it.
inline constexpr INT_PTR timedOut = -2;

struct ModalRun {
    INT_PTR result;
    bool expired; // the deadline ended the run with timedOut
};

// Runs a dialog modally; one still running at the deadline is ended with timedOut.
inline ModalRun DoModalWithin(CDialog& dialog,
                              std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
    struct Pending {
        CDialog& dialog;
        bool expired = false;
    } pending{dialog};
    const guint timer = g_timeout_add(
        guint(deadline.count()),
        [](gpointer data) {
            auto* run = static_cast<Pending*>(data);
            run->expired = true;
            run->dialog.EndDialog(int(timedOut));
            return gboolean(G_SOURCE_REMOVE);
        },
        &pending);
    const INT_PTR result = dialog.DoModal();
    if (!pending.expired)
        g_source_remove(timer);
    return {result, pending.expired};
}

// Runs what is ready, then a paint pass.
inline void Settle() {
    platform::DispatchPending();
    platform::Windows().PaintPending();
}

// A pixel as 0xAARRGGBB, straight from the surface (premultiplied; opaque pixels are plain colours).
inline std::uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint32_t pixel;
    std::memcpy(&pixel, data + y * stride + x * 4, 4);
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24)
        pixel |= 0xFF000000u;
    return pixel;
}

inline int Channel(std::uint32_t pixel, int shift) {
    return int((pixel >> shift) & 0xFF);
}

// An embedded PNG decoded straight from its bytes, without the image classes under test.
inline platform::CairoSurface DecodePngResource(int number) {
    auto bytes = platform::FindResourceBytes(platform::ResourceType::Png, number);
    return bytes ? platform::DecodePng(*bytes) : nullptr;
}

// Which slice of a strip the composed picture shows at a place, or -1 if none matches pixel for pixel.
inline int ShownSlice(cairo_surface_t* composed, POINT at, cairo_surface_t* strip, int sliceHeight) {
    const int width = cairo_image_surface_get_width(strip);
    for (int slice = 0; slice < 4; ++slice) {
        bool same = true;
        for (int y = 0; y < sliceHeight && same; ++y)
            for (int x = 0; x < width && same; ++x)
                same = PixelAt(composed, at.x + x, at.y + y) == PixelAt(strip, x, slice * sliceHeight + y);
        if (same)
            return slice;
    }
    return -1;
}

// Saves a picture for a person to look at when YUNZHAN_SCREENSHOTS names a folder.
inline void SaveForViewing(cairo_surface_t* surface, const std::string& name) {
    if (const char* folder = std::getenv("YUNZHAN_SCREENSHOTS"))
        cairo_surface_write_to_png(surface, (std::string(folder) + "/" + name + ".png").c_str());
}

} // namespace skintest
