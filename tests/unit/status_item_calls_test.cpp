// A StatusNotifierItem's pure parts: its icon's pixels as the protocol carries them, and a host's calls read
// as the notification area's mouse messages.
#include "platform/gtk/shell/status_item_calls.h"

#include "platform/support/cairo_handles.h"

#include <gtest/gtest.h>

#include <array>

namespace platform::x11 {
namespace {

struct PixelCase {
    const char* what;
    std::uint32_t premultiplied;         // cairo's ARGB32 word, alpha in the top byte
    std::array<std::uint8_t, 4> carried; // A, R, G, B in this order, straight alpha
};

TEST(StatusItemCallsTest, PixelsAreStraightAlphaArgbInNetworkOrder) {
    // For 0x80402010 the alpha is 128, so red is 64 * 255 / 128 = 127.5, rounded up to 0x80; green
    // 63.75 gives 0x40 and blue 31.875 gives 0x20. At zero alpha there is nothing to divide by,
    // and the pixel must come out as four zero bytes.
    const PixelCase cases[] = {
        {"opaque keeps its colour", 0xff'20'80'c0, {0xff, 0x20, 0x80, 0xc0}},
        {"half alpha is divided out, rounded", 0x80'40'20'10, {0x80, 0x80, 0x40, 0x20}},
        {"a quarter alpha of white is white", 0x40'40'40'40, {0x40, 0xff, 0xff, 0xff}},
        {"transparent carries no colour", 0x00'00'00'00, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const PixelCase& one : cases) {
        SCOPED_TRACE(one.what);
        CairoSurface surface = MakeImageSurface(2, 1);
        // Cairo stores an ARGB32 pixel as a word in the machine's byte order, so whole words are
        // written here, while the result is compared byte by byte.
        auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
        row[0] = one.premultiplied;
        // An opaque blue neighbour shows that the alpha of the first pixel is not applied to the
        // next one.
        row[1] = 0xff'00'00'ff;
        // Cairo has to be told of pixels written directly into its memory before the surface is
        // used again.
        cairo_surface_mark_dirty(surface.get());
        const std::vector<std::uint8_t> pixels = StatusItemPixels(surface.get());
        ASSERT_EQ(pixels.size(), 8u);
        EXPECT_EQ((std::array{pixels[0], pixels[1], pixels[2], pixels[3]}), one.carried);
        EXPECT_EQ((std::array{pixels[4], pixels[5], pixels[6], pixels[7]}),
                  (std::array<std::uint8_t, 4>{0xff, 0, 0, 0xff}));
    }
}

TEST(StatusItemCallsTest, RowsComeWithoutTheSurfacesPaddingAndOtherFormatsGiveNothing) {
    // Three pixels a row in rows of 16 bytes: the pixmap has exactly 12 bytes a row.
    std::array<std::uint32_t, 8> memory{0xff'00'00'01, 0xff'00'00'02, 0xff'00'00'03, 0xdead'beef,
                                        0xff'00'00'04, 0xff'00'00'05, 0xff'00'00'06, 0xdead'beef};
    // The surface borrows the array instead of copying it, so the array is declared first and
    // outlives it. The 0xdeadbeef words sit in the padding at the end of each row.
    CairoSurface surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(memory.data()),
                                                             CAIRO_FORMAT_ARGB32, 3, 2, 16));
    const std::vector<std::uint8_t> pixels = StatusItemPixels(surface.get());
    ASSERT_EQ(pixels.size(), 3u * 2u * 4u);
    // Byte 3 of a pixel is its blue, which numbers the six pixels from 1 to 6. Padding copied
    // along would break the count at the fourth.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(pixels[i * 4 + 3], i + 1) << i;

    CairoSurface opaque(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2));
    EXPECT_TRUE(StatusItemPixels(opaque.get()).empty());
    EXPECT_TRUE(StatusItemPixels(nullptr).empty());
}

TEST(StatusItemCallsTest, HostCallsAreTheMessagesTheGameWindowHandles) {
    struct Case {
        const char* method;
        UINT message;
    };
    // 0 means that the call stands for no mouse message. Names are compared with case, so
    // "activate" is not Activate. A single Activate already stands for a whole double-click.
    const Case cases[] = {
        {"Activate", WM_LBUTTONDBLCLK},
        {"ContextMenu", WM_RBUTTONUP},
        {"SecondaryActivate", 0},
        {"Scroll", 0},
        {"activate", 0},
    };
    for (const Case& one : cases)
        EXPECT_EQ(MouseMessageForCall(one.method), one.message) << one.method;
}

TEST(StatusItemCallsTest, TheSecondActivateOfADoubleClickTogglesNothing) {
    using namespace std::chrono_literals;
    struct Case {
        const char* what;
        std::vector<std::chrono::milliseconds> at;
        std::vector<bool> reported;
    };
    // The limit passed below is 400ms and is inclusive. With two double-clicks, the call at 100ms
    // completes the first pair, so the one at 250ms is reported although it comes only 150ms
    // later; it opens a new pair, which 350ms completes.
    const Case cases[] = {
        {"one click", {0ms}, {true}},
        {"a double-click", {0ms, 150ms}, {true, false}},
        {"two slow clicks", {0ms, 600ms}, {true, true}},
        {"two double-clicks in a row", {0ms, 100ms, 250ms, 350ms}, {true, false, true, false}},
        {"exactly the double-click time pairs", {0ms, 400ms}, {true, false}},
    };
    // The first call falls on the clock's epoch, so a default time point cannot double as the mark
    // for no earlier call: the double-click case would then report both.
    const ActivatePairing::Clock::time_point start{};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        // The answer depends on the calls before it, so a case must not inherit a pairing from the
        // previous one.
        ActivatePairing pairing;
        for (std::size_t i = 0; i < one.at.size(); ++i)
            EXPECT_EQ(pairing.Take(start + one.at[i], 400ms), one.reported[i]) << i;
    }
}

} // namespace
// A watcher whose hosts show nothing (GNOME's tray extension dropping an item) must not swallow the icon
// where an XEmbed tray would show it.
TEST(StatusItemCallsTest, IconsAreItemsWhileAHostCanShowThemOrNoXEmbedTrayCould) {
    // Without a watcher the answer is no, even with no tray at all. With one, items are given up
    // only when the host is known to be absent and an XEmbed tray exists; a host with no value yet
    // counts in favour of items.
    const struct {
        const char* what;
        bool watcher;
        std::optional<bool> host;
        bool xembedTray;
        bool items;
    } cases[] = {
        {"no watcher", false, std::nullopt, true, false},
        {"no watcher, no tray at all", false, std::nullopt, false, false},
        {"a watcher with a host", true, true, true, true},
        {"a watcher, hosts not heard of yet", true, std::nullopt, true, true},
        {"a watcher without a host, an XEmbed tray", true, false, true, false},
        {"a watcher without a host, nothing else", true, false, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UseStatusItems(c.watcher, c.host, c.xembedTray), c.items) << c.what;
}

} // namespace platform::x11
