/*
 * Checks how PNG artwork gets from a resource into a layered window, down to single pixels on the
 * headless display. Images load by two paths: a CGdiPlusPngResource holder, which a
 * LayeredWindowSkin paints from, and LoadPngImage, whose result the caller deletes. A skin needs
 * both a loaded image and a live window before PaintFromPng changes anything. Tests replace
 * resources, hide a library or raise the device scale before the step that depends on it. Counts
 * of live global blocks show whether copies were freed, and the expected pictures are loaded
 * separately from the resources.
 */
#include "headless_fixture.h"

#include "platform/resources/resource_table.h"
#include "platform/support/png_decode.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdiplus.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/module.h"
#include "platform/win32/win_api.h"
#include "skin/gdiplus_png.h"
#include "skin/layered_window_skin.h"
#include "skin/update_layered_tool.h"

#include <cstring>

namespace {

using platform::ResourceType;
using platform::Windows;

// This picture measures 980 by 668 logical pixels, which the expected sizes below rely on.
constexpr UINT loginArtwork = 155;
// A PNG file starts with a fixed signature; these bytes lack it, so the resource is found but
// cannot be decoded.
const std::vector<std::uint8_t> notAnImage{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};

// The window is visible at once. Tests need not destroy it, as it goes with their desktop.
HWND MakePopup(RECT rect, DWORD exStyle = 0) {
    platform::CreateParams params;
    params.style = WS_POPUP | WS_VISIBLE;
    params.exStyle = exStyle;
    params.rect = rect;
    return Windows().Create(params);
}

class LayeredSkinTest : public HeadlessTest {};

// Nothing is registered under 4242. The sizes must be readable without an image, so a caller can
// ask for them after a failed load.
TEST_F(LayeredSkinTest, AMissingResourceLoadsNothingAndReadsAsZeroByZero) {
    CGdiPlusPngResource holder;
    EXPECT_FALSE(holder.LoadFromResource(4242, AfxGetResourceHandle()));
    EXPECT_EQ(holder.Width(), 0u);
    EXPECT_EQ(holder.Height(), 0u);
    EXPECT_EQ(holder.buffer, nullptr);
}

TEST_F(LayeredSkinTest, AFailedLoadEmptiesAHolderThatHeldAnImage) {
    CGdiPlusPngResource holder;
    // Counts are compared with this starting value, as other blocks may already be live.
    const std::size_t blocksBefore = platform::LiveGlobalBlocks();
    ASSERT_TRUE(holder.LoadFromResource(loginArtwork, AfxGetResourceHandle()));
    EXPECT_EQ(holder.Width(), 980u);
    EXPECT_EQ(holder.Height(), 668u);
    EXPECT_EQ(platform::LiveGlobalBlocks(), blocksBefore + 1) << "the copy stays while the image lives";
    // A failed load does not leave the earlier picture in place: both the image and its memory
    // block are gone afterwards.
    EXPECT_FALSE(holder.LoadFromResource(4242, AfxGetResourceHandle()));
    EXPECT_EQ(holder.image, nullptr);
    EXPECT_EQ(holder.Width(), 0u);
    EXPECT_EQ(platform::LiveGlobalBlocks(), blocksBefore);
}

TEST_F(LayeredSkinTest, UndecodableBytesFailTheHolderButGiveLoadPngImageAZeroSizedImage) {
    // Registered under a number of its own, so that the lookup succeeds and only the decoding
    // fails.
    platform::OverrideResource(ResourceType::Png, 9001, notAnImage);
    const std::size_t blocksBefore = platform::LiveGlobalBlocks();
    CGdiPlusPngResource holder;
    EXPECT_FALSE(holder.LoadFromResource(9001, AfxGetResourceHandle()));
    EXPECT_EQ(platform::LiveGlobalBlocks(), blocksBefore) << "the failed load frees its copy";

    // Unlike the holder, this function returns an object even when decoding fails. A caller that
    // checks only for null would go on with an image of zero width; null is what a missing
    // resource gives.
    Gdiplus::Image* image = LoadPngImage(AfxGetResourceHandle(), 9001);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 0u);
    EXPECT_EQ(image->GetHeight(), 0u);
    delete image;
    EXPECT_EQ(platform::LiveGlobalBlocks(), blocksBefore) << "the stream frees its block with the image";
    EXPECT_EQ(LoadPngImage(AfxGetResourceHandle(), 4242), nullptr);
}

TEST_F(LayeredSkinTest, TheLayeredToolIsOneObjectThatFoundBothFunctions) {
    UpdateLayeredTool* tool = UpdateLayeredTool::Instance();
    EXPECT_EQ(tool, UpdateLayeredTool::Instance());
    EXPECT_NE(tool->user32, nullptr);
    EXPECT_NE(tool->updateLayeredWindow, nullptr);
    EXPECT_NE(tool->setLayeredWindowAttributes, nullptr);
}

// Each platform finds the functions anew: run in one program after the test above, the tool that test made is
// no answer here.
TEST_F(LayeredSkinTest, WithoutTheLibraryTheToolExistsEmptyAndNeverTriesAgain) {
    // This comes before the first call to Instance, because the tool looks for the library once,
    // when it is made. Library names ignore case, so the spelling used further down means the same
    // library.
    platform::SetLibraryAvailable(u"USER32.dll", false);
    UpdateLayeredTool* tool = UpdateLayeredTool::Instance();
    EXPECT_EQ(tool->user32, nullptr);
    EXPECT_EQ(tool->updateLayeredWindow, nullptr);
    EXPECT_EQ(tool->setLayeredWindowAttributes, nullptr);
    platform::SetLibraryAvailable(u"User32.DLL", true);
    // The library is back, yet the same object is returned with its pointers still null.
    EXPECT_EQ(UpdateLayeredTool::Instance(), tool);
    EXPECT_EQ(tool->user32, nullptr) << "there is no second attempt";

    platform::CreateParams params;
    params.style = WS_POPUP;
    params.rect = {0, 0, 10, 10};
    LayeredWindowSkin skin;
    skin.window = Windows().Create(params);
    // With no function found, the call must skip it instead of calling through a null pointer.
    skin.SetLayeredAttributes(RGB(255, 0, 0), 150, LWA_COLORKEY | LWA_ALPHA);
    EXPECT_EQ(DWORD(GetWindowLongW(skin.window, GWL_EXSTYLE)), WS_EX_LAYERED)
        << "the style bit is still added";
    EXPECT_FALSE(Windows().Find(skin.window)->layered.attributesSet);
}

TEST_F(LayeredSkinTest, SetLayeredAttributesAddsExactlyTheLayeredBitOnce) {
    struct Case {
        DWORD before;
        DWORD after;
    };
    // The cases are a window with no extended style, one with another bit that must survive, and
    // one that has the layered bit already and must come out unchanged.
    for (const Case& c : {Case{0, WS_EX_LAYERED}, Case{WS_EX_APPWINDOW, WS_EX_APPWINDOW | WS_EX_LAYERED},
                          Case{WS_EX_LAYERED | WS_EX_TOOLWINDOW, WS_EX_LAYERED | WS_EX_TOOLWINDOW}}) {
        LayeredWindowSkin skin;
        skin.window = MakePopup({0, 0, 20, 20}, c.before);
        skin.SetLayeredAttributes(RGB(255, 255, 0), 255, LWA_COLORKEY | LWA_ALPHA);
        // Compared as a whole, not masked, so that a lost or an extra bit fails the test.
        EXPECT_EQ(DWORD(GetWindowLongW(skin.window, GWL_EXSTYLE)), c.after);
        const platform::LayeredState& layered = Windows().Find(skin.window)->layered;
        EXPECT_TRUE(layered.attributesSet);
        EXPECT_EQ(layered.colorKey, RGB(255, 255, 0));
        EXPECT_EQ(layered.flags, DWORD(LWA_COLORKEY | LWA_ALPHA));
    }
}

TEST_F(LayeredSkinTest, PaintFromPngWithoutImageOrWindowChangesNothing) {
    HWND window = MakePopup({5, 6, 25, 26});
    LayeredWindowSkin emptyImage;
    emptyImage.window = window;
    emptyImage.PaintFromPng();
    // A skin without an image must stop before it even adds the layered style.
    EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE), 0);

    LayeredWindowSkin destroyedWindow;
    ASSERT_TRUE(destroyedWindow.png.LoadFromResource(loginArtwork, AfxGetResourceHandle()));
    destroyedWindow.window = MakePopup({0, 0, 10, 10});
    // The skin keeps the handle of a window that no longer exists, which PaintFromPng has to
    // notice.
    DestroyWindow(destroyedWindow.window);
    destroyedWindow.PaintFromPng();
    LayeredWindowSkin noWindow;
    ASSERT_TRUE(noWindow.png.LoadFromResource(loginArtwork, AfxGetResourceHandle()));
    noWindow.PaintFromPng();
    // Just the first popup is left: the second was destroyed and the third skin never had one, so
    // a count of one shows that painting created no window.
    EXPECT_EQ(Windows().TopLevelHandles().size(), 1u);
    EXPECT_EQ(Windows().WindowRect(window), (RECT{5, 6, 25, 26}));
}

TEST_F(LayeredSkinTest, PaintFromPngKeepsTheCornerTakesTheImageSizeAndShowsItsAlpha) {
    LayeredWindowSkin skin;
    ASSERT_TRUE(skin.png.LoadFromResource(loginArtwork, AfxGetResourceHandle()));
    // The window starts at 50 by 54 pixels, unlike the image, so the resize shows. Its corner
    // stays at 150,46 and the far corner moves to 1130,714.
    skin.window = MakePopup({150, 46, 200, 100});
    skin.PaintFromPng();
    EXPECT_EQ(Windows().WindowRect(skin.window), (RECT{150, 46, 150 + 980, 46 + 668}));
    EXPECT_TRUE(GetWindowLongW(skin.window, GWL_EXSTYLE) & WS_EX_LAYERED);

    platform::CairoSurface shown = Windows().Compose(skin.window);
    ASSERT_EQ(cairo_image_surface_get_width(shown.get()), 980);
    const auto bytes = platform::FindResourceBytes(ResourceType::Png, loginArtwork);
    ASSERT_TRUE(bytes);
    // A second copy of the artwork, loaded apart from the skin, serves as the expected picture.
    Gdiplus::Image* image = LoadPngImage(AfxGetResourceHandle(), loginArtwork);
    cairo_surface_t* artwork = image->Surface();
    // Rows are a stride apart, counted in bytes, and a pixel takes four bytes. With a stride of
    // 3920, the pixel at 300,200 begins at byte 200 * 3920 + 1200 = 785200. Cairo must be flushed
    // before its memory is read.
    auto pixel = [](cairo_surface_t* surface, int x, int y) {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface) +
                                                       x * 4);
    };
    // The top byte of an ARGB32 pixel is its alpha.
    EXPECT_EQ(pixel(shown.get(), 0, 0) >> 24, 0u) << "a corner outside the outline is transparent";
    for (POINT p : {POINT{300, 200}, POINT{500, 40}, POINT{870, 100}, POINT{0, 0}})
        EXPECT_EQ(pixel(shown.get(), p.x, p.y), pixel(artwork, p.x, p.y)) << p.x << "," << p.y;
    // Comes after the last comparison, because the artwork surface is borrowed from this image.
    delete image;
}

// Every device pixel of `shown` is the pixel of `drawing` at the same place.
::testing::AssertionResult SamePixels(cairo_surface_t* shown, cairo_surface_t* drawing) {
    // Cairo may still hold back drawing; flushing brings the memory up to date before it is read
    // directly.
    cairo_surface_flush(shown);
    cairo_surface_flush(drawing);
    const int width = cairo_image_surface_get_width(drawing);
    const int height = cairo_image_surface_get_height(drawing);
    // Sizes are settled first, so the loops below cannot run past the end of the smaller picture.
    if (cairo_image_surface_get_width(shown) != width || cairo_image_surface_get_height(shown) != height)
        return ::testing::AssertionFailure()
               << cairo_image_surface_get_width(shown) << "x" << cairo_image_surface_get_height(shown)
               << " device pixels, not " << width << "x" << height;
    for (int y = 0; y < height; ++y) {
        // Each picture has its own stride, so a row's start is worked out separately for the two.
        const auto* a =
            cairo_image_surface_get_data(shown) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(shown);
        const auto* b = cairo_image_surface_get_data(drawing) +
                        std::ptrdiff_t(y) * cairo_image_surface_get_stride(drawing);
        // Opaque pictures (RGB24) leave their top byte undefined.
        for (int x = 0; x < width; ++x) {
            // Copied out with memcpy, which is well defined whatever type the bytes were stored
            // as.
            std::uint32_t pa = 0;
            std::uint32_t pb = 0;
            std::memcpy(&pa, a + 4 * x, 4);
            std::memcpy(&pb, b + 4 * x, 4);
            // Only the expected pixel is made opaque, so the shown one must really have full
            // alpha: 0x00123456 in the drawing matches 0xFF123456 on the window and nothing else.
            if (cairo_image_surface_get_format(drawing) == CAIRO_FORMAT_RGB24)
                pb |= 0xFF000000u;
            if (pa != pb)
                return ::testing::AssertionFailure() << "device pixel " << x << "," << y << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(LayeredSkinTest, AtADeviceScaleOfTwoTheArtworkIsItsDrawingAtTwiceItsSizeToThePixel) {
    // Set before the image is loaded and the window made, so that both come into being at this
    // scale.
    display.deviceScale = 2;
    LayeredWindowSkin skin;
    ASSERT_TRUE(skin.png.LoadFromResource(loginArtwork, AfxGetResourceHandle()));
    EXPECT_EQ(skin.png.Width(), 980u) << "the model still measures the image in logical pixels";
    skin.window = MakePopup({150, 46, 200, 100});
    skin.PaintFromPng();
    EXPECT_EQ(Windows().WindowRect(skin.window), (RECT{150, 46, 150 + 980, 46 + 668}));

    platform::CairoSurface shown = Windows().Compose(skin.window);
    double scaleX = 0;
    double scaleY = 0;
    // The composed surface counts device pixels but carries this scale, so 980 by 668 logical
    // pixels are 1960 by 1336 in memory.
    cairo_surface_get_device_scale(shown.get(), &scaleX, &scaleY);
    EXPECT_EQ(scaleX, 2.0);
    EXPECT_EQ(scaleY, 2.0);
    // The last argument asks for the drawing made at twice the size. An ordinary drawing merely
    // stretched would have the right dimensions but other pixels.
    platform::CairoSurface drawing =
        platform::DecodePng(*platform::FindResourceBytes(ResourceType::Png, loginArtwork, 2));
    EXPECT_TRUE(SamePixels(shown.get(), drawing.get()));
}

TEST_F(LayeredSkinTest, AtADeviceScaleOfTwoABitmapIsCopiedFromItsDrawingAtTwiceItsSize) {
    constexpr int titleImage = 141;
    display.deviceScale = 2;
    // Exactly the bitmap's logical size, so the copy covers the whole window and the surfaces can
    // be compared in full.
    HWND window = MakePopup({0, 0, 144, 30});
    HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), titleImage);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info;
    ASSERT_TRUE(GetObjectW(bitmap, &info));
    EXPECT_EQ(info.bmWidth, 144);
    EXPECT_EQ(info.bmHeight, 30);
    HDC windowDC = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDC);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    EXPECT_TRUE(BitBlt(windowDC, 0, 0, 144, 30, memory, 0, 0, SRCCOPY));
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(window, windowDC);
    DeleteObject(bitmap);

    // Decoded directly from the double-size resource, without the bitmap loading or copying under
    // test. At twice 144 by 30 it has 288 by 60 pixels.
    HBITMAP drawing = DecodeBitmapFile(*platform::FindResourceBytes(ResourceType::Bitmap, titleImage, 2));
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(SamePixels(Windows().Find(window)->surface.get(), drawing->surface.get()));
    DeleteObject(drawing);
}

// A PNG file of a picture that is not one of the program's own: `side` pixels square, each one different.
std::vector<std::uint8_t> PngOfSide(int side) {
    platform::CairoSurface picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
    // ARGB32 rows have no padding, being four bytes for each pixel, so one running index can cover
    // the whole square.
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(picture.get()));
    // The colour is the upper 24 bits of a product that wraps at 32 bits, under a full alpha byte.
    // Pixel 0 is 0xFF000000 and pixel 1 is 0xFF9E3779.
    for (int i = 0; i < side * side; ++i)
        pixels[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
    // The pixels were written behind cairo's back, so it has to be told before it reads them.
    cairo_surface_mark_dirty(picture.get());
    std::vector<std::uint8_t> file;
    // Cairo delivers the file in pieces, and each is appended. The callback is a plain function
    // pointer that can capture nothing, so the vector reaches it through the closure argument.
    cairo_surface_write_to_png_stream(
        picture.get(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &file);
    return file;
}

// The login artwork is drawn once into its window's picture: its pixels do not stay behind, as the program
// holds its file to decode again. Small images, and images from elsewhere, keep theirs.
TEST_F(LayeredSkinTest, OnlyALargeImageOfTheProgramsOwnGivesUpItsPixelsAfterDrawingAndDrawsTheSameAgain) {
    constexpr UINT smallButton = 160;
    constexpr UINT largeFromElsewhere = 9002;
    // At 600 pixels square it is large like the artwork, so what sets it apart is that its bytes
    // were supplied by the test.
    platform::OverrideResource(ResourceType::Png, int(largeFromElsewhere), PngOfSide(600));
    const struct {
        const char* name;
        UINT number;
        bool keepsPixels;
    } cases[] = {
        {"the login artwork", loginArtwork, false},
        {"a small image of the program's own", smallButton, true},
        {"a large image from elsewhere", largeFromElsewhere, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gdiplus::Image* image = LoadPngImage(AfxGetResourceHandle(), c.number);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->Surface(), nullptr);
        const int width = int(image->GetWidth());
        const int height = int(image->GetHeight());
        // Takes a reference of the test's own, so the count can still be read after the image has
        // let its surface go.
        platform::CairoSurface before(cairo_surface_reference(image->Surface()));

        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP canvas = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ previous = SelectObject(dc, canvas);
        // The upper left, upper right and lower left corners of the target, which here draw the
        // image at its own size.
        const std::vector<Gdiplus::Point> corners{{0, 0}, {width, 0}, {0, height}};
        std::vector<platform::CairoSurface> drawings;
        for (int round = 0; round < 2; ++round) {
            // Made anew in each round, because the canvas gets another surface at the end of the
            // round.
            Gdiplus::Graphics graphics(dc);
            EXPECT_EQ(graphics.DrawImage(image, corners.data(), 3), Gdiplus::Ok);
            // The size must stay known even when the pixels have been given up.
            EXPECT_EQ(image->GetWidth(), UINT(width));
            // The reference keeps this round's result alive when the canvas moves on to a fresh
            // surface.
            drawings.emplace_back(cairo_surface_reference(canvas->surface.get()));
            // Two references mean that the image and this test share the pixels. It is checked
            // after the first drawing, before a second could decode the file again.
            if (round == 0) {
                EXPECT_EQ(cairo_surface_get_reference_count(before.get()), c.keepsPixels ? 2u : 1u)
                    << "1: only this test still holds the first pixels";
            }
            // The next round draws onto a fresh canvas, to compare.
            canvas->surface = platform::MakeImageSurface(width, height, 1);
        }
        // For the artwork the second drawing can no longer use the first pixels, so equality shows
        // that decoding again gives the same picture.
        EXPECT_TRUE(SamePixels(drawings[1].get(), drawings[0].get()));
        // The canvas is taken out of the device context before it is deleted, and the context goes
        // after it.
        SelectObject(dc, previous);
        DeleteObject(canvas);
        DeleteDC(dc);
        delete image;
    }
}

} // namespace
