/*
 * Checks the pictures, dialog templates, strings and page files embedded in the program. Small
 * readers take PNG and BMP headers apart byte by byte, and cairo decodes the PNGs in full so that
 * pixels can be examined. The tables of expected numbers and sizes drive both the tests at plain
 * size and those at twice the size, so a new row is checked at both. Dialog templates are compared
 * field by field with a handwritten list, while the parsers are fed short scripts with deliberate
 * mistakes. Two tests compare embedded text with the files on disk, found through the path in
 * YUNZHAN_RESOURCE_SCRIPT.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "platform/resources/dialog_template.h"
#include "platform/resources/resource_table.h"
#include "platform/resources/string_table.h"
#include "platform/support/cairo_handles.h"

namespace {

using platform::DialogControlTemplate;
using platform::DialogTemplate;
using platform::FindResourceBytes;
using platform::ResourceType;

using Bytes = std::span<const std::uint8_t>;

// PNG stores numbers with the highest byte first: 00 00 03 D4 gives 3 * 256 + 212 = 980. The casts
// come before the shifts because a plain byte would be widened to a signed int, which a shift by
// 24 can overflow. The caller must make sure that four bytes are there.
std::uint32_t BigEndian32(Bytes b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
           b[at + 3];
}
// BMP stores the lowest byte first, the reverse of PNG. As above, the range is the caller's to
// check.
std::uint32_t Little32(Bytes b, std::size_t at) {
    return b[at] | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t Little16(Bytes b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

struct PngHeader {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
};

// The IHDR chunk, which a valid PNG has first, right after the signature.
std::optional<PngHeader> ReadPngHeader(Bytes bytes) {
    static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes hold the signature (8), the chunk's length and type (4 + 4), its data (13) and its
    // checksum (4), so the reads below stay inside. The checksum itself is not compared here;
    // broken data is left to DecodePng.
    if (bytes.size() < 33 || std::memcmp(bytes.data(), signature, 8) != 0 || BigEndian32(bytes, 8) != 13 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    return PngHeader{BigEndian32(bytes, 16), BigEndian32(bytes, 20), bytes[24], bytes[25]};
}

using Surface = platform::CairoSurface;

// The PNG decoded in full, so a file with a valid header but broken data fails too.
Surface DecodePng(Bytes bytes) {
    // Cairo asks for the file in pieces, so the position has to survive from one call to the next.
    // A local object is enough, because the surface is fully read before the create call returns.
    struct Reader {
        Bytes bytes;
        std::size_t at = 0;
    } reader{bytes};
    auto read = [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        // Cairo expects the whole requested length or an error. A file that ends too early
        // therefore fails to decode instead of leaving part of the buffer unfilled.
        if (r->at + length > r->bytes.size()) {
            return CAIRO_STATUS_READ_ERROR;
        }
        std::memcpy(data, r->bytes.data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
    };
    Surface surface(cairo_image_surface_create_from_png_stream(read, &reader));
    // ASSERT_EQ cannot be used in a function that returns a value, so a failure is recorded here
    // and the caller still receives the surface, in its error state.
    EXPECT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS);
    return surface;
}

// Reads one 32-bit pixel in the machine's byte order. Rows are found through the stride, which is
// in bytes and may exceed 4 * width, and memcpy avoids any demand on alignment. There is no range
// check, and the surface must be in a format with four bytes per pixel.
std::uint32_t Pixel(cairo_surface_t* s, int x, int y) {
    const auto* row = cairo_image_surface_get_data(s) + std::size_t(y) * cairo_image_surface_get_stride(s);
    std::uint32_t value;
    std::memcpy(&value, row + 4 * x, 4);
    return value;
}
// Alpha sits in the top byte of an ARGB32 pixel, so 0xFF000000 gives 255. In a surface without
// alpha that byte has no meaning, so use this for pictures that have one.
int Alpha(cairo_surface_t* s, int x, int y) {
    return int(Pixel(s, x, y) >> 24);
}

// How many pixels of two slices of a strip differ.
int DifferingPixels(cairo_surface_t* s, int sliceHeight, int a, int b) {
    int count = 0;
    for (int y = 0; y < sliceHeight; ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x) {
            // Slices are stacked from the top, so row y of slice a is row a * sliceHeight + y of
            // the strip: with slices of 30 rows, row 5 of slice 2 is row 65. The comparison adds 0
            // or 1.
            count += Pixel(s, x, a * sliceHeight + y) != Pixel(s, x, b * sliceHeight + y);
        }
    }
    return count;
}

// The colour type numbers of the PNG standard: 2 is red, green and blue, 6 adds alpha.
constexpr int rgbColourType = 2;
constexpr int rgbaColourType = 6;

struct PngCase {
    int number;
    std::uint32_t width, height;
    bool alpha;
    int sliceHeight; // 0: not a button strip
};

// Number 155, the login artwork, is the one row with no slices and is passed over by the strip
// test. The other rows have a height of four slices, such as 112 = 4 * 28.
const PngCase pngCases[] = {
    {155, 980, 668, true, 0},  {160, 28, 112, true, 28},  {162, 24, 96, true, 24},
    {166, 30, 120, false, 30}, {189, 29, 120, false, 30}, {168, 29, 120, false, 30},
    {169, 29, 120, false, 30}, {167, 64, 120, false, 30}, {164, 106, 120, false, 30},
    {170, 82, 120, false, 30}, {171, 61, 120, false, 30}, {1000, 87, 120, false, 30},
    {175, 74, 104, false, 26}, {176, 74, 104, false, 26},
};

TEST(ResourcesTest, EveryPngHasItsSizeAndFormat) {
    for (const PngCase& c : pngCases) {
        SCOPED_TRACE(c.number);
        auto bytes = FindResourceBytes(ResourceType::Png, c.number);
        ASSERT_TRUE(bytes.has_value());
        auto header = ReadPngHeader(*bytes);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
        EXPECT_EQ(header->bitDepth, 8);
        EXPECT_EQ(header->colourType, c.alpha ? rgbaColourType : rgbColourType);
        Surface image = DecodePng(*bytes);
        // The decoded size is checked as well as the header's, so both ways of reading the file
        // have to agree with the table.
        EXPECT_EQ(cairo_image_surface_get_width(image.get()), int(c.width));
        EXPECT_EQ(cairo_image_surface_get_height(image.get()), int(c.height));
    }
}

TEST(ResourcesTest, ButtonStripsHaveFourSlicesWithDistinctHoverAndPressedLooks) {
    for (const PngCase& c : pngCases) {
        if (c.sliceHeight == 0) {
            continue;
        }
        SCOPED_TRACE(c.number);
        EXPECT_EQ(int(c.height) / 4, c.sliceHeight);
        // Together with the division above this rules out a strip with leftover rows: 122 / 4
        // would also give 30, but leaves 2.
        EXPECT_EQ(int(c.height) % 4, 0);
        Surface strip = DecodePng(*FindResourceBytes(ResourceType::Png, c.number));
        // For a 30 x 120 strip a slice has 30 * 30 = 900 pixels, so more than 90 must differ
        // between two looks. Slices 0, 1 and 2 are normal, hover and pressed; the fourth is not
        // compared.
        const int area = int(c.width) * c.sliceHeight;
        // A tenth of the slice at least: a recoloured glyph alone would not make a look clearly different.
        EXPECT_GT(DifferingPixels(strip.get(), c.sliceHeight, 0, 1), area / 10) << "hover vs normal";
        EXPECT_GT(DifferingPixels(strip.get(), c.sliceHeight, 0, 2), area / 10) << "pressed vs normal";
        EXPECT_GT(DifferingPixels(strip.get(), c.sliceHeight, 1, 2), area / 10) << "pressed vs hover";
    }
}

TEST(ResourcesTest, LoginArtworkHasTransparentSurroundAndSoftEdges) {
    Surface art = DecodePng(*FindResourceBytes(ResourceType::Png, 155));
    cairo_surface_t* s = art.get();
    // Outside the outline: the corners.
    EXPECT_EQ(Alpha(s, 0, 0), 0);
    EXPECT_EQ(Alpha(s, 979, 0), 0);
    EXPECT_EQ(Alpha(s, 979, 667), 0);
    // The browser's bed and the button places are solid.
    for (auto [x, y] : {std::pair{270, 141}, {585, 363}, {900, 584}, {871, 102}, {915, 96}}) {
        EXPECT_EQ(Alpha(s, x, y), 255) << x << "," << y;
    }
    int transparent = 0, partial = 0, opaque = 0;
    for (int y = 0; y < 668; ++y) {
        for (int x = 0; x < 980; ++x) {
            int a = Alpha(s, x, y);
            (a == 0 ? transparent : a == 255 ? opaque : partial)++;
        }
    }
    // Of the 654640 pixels more than 13092 must be fully clear and more than 327320 fully solid.
    // The bounds are loose, so the drawing may change a little without failing here.
    EXPECT_GT(transparent, 980 * 668 / 50);
    EXPECT_GT(opaque, 980 * 668 / 2);
    // Soft, anti-aliased edges: a real band of in-between alpha, not a one-bit mask.
    EXPECT_GT(partial, 3000);
}

TEST(ResourcesTest, IconIs64By64WithAlpha) {
    auto bytes = FindResourceBytes(ResourceType::Icon, 128);
    ASSERT_TRUE(bytes.has_value());
    auto header = ReadPngHeader(*bytes);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->width, 64u);
    EXPECT_EQ(header->height, 64u);
    EXPECT_EQ(header->bitDepth, 8);
    EXPECT_EQ(header->colourType, rgbaColourType);
    Surface icon = DecodePng(*bytes);
    // A clear corner and a solid centre show that the alpha channel is really used and not merely
    // declared in the header.
    EXPECT_EQ(Alpha(icon.get(), 0, 0), 0);
    EXPECT_EQ(Alpha(icon.get(), 32, 32), 255);
}

struct BmpInfo {
    std::int32_t width = 0, height = 0;
    int bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t colourTableEntries = 0;
    std::uint32_t pixelOffset = 0;
};

std::optional<BmpInfo> ReadBmpHeader(Bytes b) {
    // 54 bytes are the file header (14) and the smallest accepted info header (40), which covers
    // the offsets read below. The size stored at offset 2 must equal the real one, so a cut or
    // padded file is refused, and the plane count at offset 26 must be 1.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || Little32(b, 2) != b.size() || Little32(b, 14) < 40 ||
        Little16(b, 26) != 1) {
        return std::nullopt;
    }
    BmpInfo info;
    info.width = std::int32_t(Little32(b, 18));
    // The height is signed in a BMP: a negative one means that rows are stored from the top. The
    // positive heights expected in the table thus also establish the bottom-up order that
    // MeanLuminance relies on.
    info.height = std::int32_t(Little32(b, 22));
    info.bitsPerPixel = Little16(b, 28);
    info.compression = Little32(b, 30);
    info.colourTableEntries = Little32(b, 46);
    // A stored count of 0 stands for a full table at 8 bits or fewer, so 8 bits give 256 entries.
    // At 24 bits there is normally no table and 0 stays 0.
    if (info.colourTableEntries == 0 && info.bitsPerPixel <= 8) {
        info.colourTableEntries = 1u << info.bitsPerPixel;
    }
    info.pixelOffset = Little32(b, 10);
    return info;
}

struct BmpCase {
    int number;
    int width, height, bitsPerPixel;
    std::uint32_t colourTableEntries;
};

const BmpCase bmpCases[] = {
    {136, 66, 30, 24, 0},
    {141, 144, 30, 24, 0},
    {177, 256, 110, 24, 0},
    {187, 57, 40, 8, 256},
};

TEST(ResourcesTest, EveryBitmapHasItsSizeAndFormat) {
    for (const BmpCase& c : bmpCases) {
        SCOPED_TRACE(c.number);
        auto bytes = FindResourceBytes(ResourceType::Bitmap, c.number);
        ASSERT_TRUE(bytes.has_value());
        auto info = ReadBmpHeader(*bytes);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, c.height);
        EXPECT_EQ(info->bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(info->compression, 0u);
        EXPECT_EQ(info->colourTableEntries, c.colourTableEntries);
        // BMP rows are padded to a multiple of four bytes. 66 pixels of 24 bits take 198 bytes and
        // are stored in 200; 57 pixels of 8 bits are stored in 60.
        const std::size_t rowSize = (std::size_t(c.width) * c.bitsPerPixel / 8 + 3) & ~std::size_t(3);
        // The pixels must follow the headers and the colour table without a gap: at 54 for the
        // 24-bit bitmaps, at 54 + 4 * 256 = 1078 for number 187.
        EXPECT_EQ(info->pixelOffset, 14 + 40 + 4 * c.colourTableEntries);
        // Nothing may follow the last row. Number 136 has to be exactly 54 + 200 * 30 = 6054 bytes
        // long.
        EXPECT_EQ(bytes->size(), info->pixelOffset + rowSize * c.height);
    }
}

TEST(ResourcesTest, VeilBitmapIsBlackEverywhere) {
    Bytes b = *FindResourceBytes(ResourceType::Bitmap, 187);
    auto info = *ReadBmpHeader(b);
    const std::size_t rowSize = (57 + 3) & ~3;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 57; ++x) {
            std::uint8_t index = b[info.pixelOffset + y * rowSize + x];
            // The pixel is an index into the colour table, which starts right after the 54 header
            // bytes with four bytes per entry. The first three are blue, green and red, and their
            // OR is 0 just when all of them are 0; the fourth is not looked at.
            const std::size_t entry = 54 + 4 * std::size_t(index);
            // ASSERT ends the test at the first wrong pixel instead of reporting up to 57 * 40 =
            // 2280 of them.
            ASSERT_EQ(b[entry] | b[entry + 1] | b[entry + 2], 0) << x << "," << y;
        }
    }
}

// Mean luminance (0..255) of a rectangle of a bottom-up 24-bit bitmap.
double MeanLuminance(Bytes b, const BmpInfo& info, int left, int top, int width, int height) {
    const std::size_t rowSize = (std::size_t(info.width) * 3 + 3) & ~std::size_t(3);
    double sum = 0;
    for (int y = top; y < top + height; ++y) {
        // The picture's top row is stored last: with a height of 110, row 10 from the top is
        // stored row 99. The rectangle must lie inside the picture, since nothing here checks it.
        const std::size_t row = info.pixelOffset + std::size_t(info.height - 1 - y) * rowSize;
        for (int x = left; x < left + width; ++x) {
            const std::uint8_t* p = &b[row + 3 * x];
            // The bytes come as blue, green, red, and the weights follow that order. They add up
            // to 1, so white gives 255 and black 0.
            sum += 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
        }
    }
    return sum / (width * height);
}

// The limit applies to the mean of each rectangle, so a few bright pixels are tolerated as long as
// the ground as a whole stays dark.
TEST(ResourcesTest, ConfirmationFaceIsDarkWhereWhiteTextGoes) {
    Bytes b = *FindResourceBytes(ResourceType::Bitmap, 177);
    auto info = *ReadBmpHeader(b);
    // Title and message rectangles; white text wants a dark ground (contrast of about 4.5:1 or better).
    EXPECT_LT(MeanLuminance(b, info, 79, 10, 100, 30), 70);
    EXPECT_LT(MeanLuminance(b, info, 28, 34, 200, 38), 70);
}

// Numbers count within their type, so a number that exists under another type must not be found.
// Zero and negative numbers must give no result either.
TEST(ResourcesTest, MissingNumbersGiveNothing) {
    EXPECT_FALSE(FindResourceBytes(ResourceType::Png, 161));
    EXPECT_FALSE(FindResourceBytes(ResourceType::Png, 0));
    EXPECT_FALSE(FindResourceBytes(ResourceType::Png, -155));
    EXPECT_FALSE(FindResourceBytes(ResourceType::Png, 128)) << "128 is an icon, not a PNG resource";
    EXPECT_FALSE(FindResourceBytes(ResourceType::Bitmap, 155)) << "155 is a PNG, not a bitmap";
    EXPECT_FALSE(FindResourceBytes(ResourceType::Icon, 129));
    EXPECT_FALSE(platform::LoadDialogTemplate(101));
    EXPECT_FALSE(platform::LoadDialogTemplate(155));
}

// ---------------------------------------------------------------- dialog templates

const std::string button = "Button";
const std::string staticText = "Static";
const std::string browser(platform::webBrowserClassName);

// The program's templates all sit at the origin, without caption or italics.
DialogTemplate Dialog(int number, int cx, int cy, DWORD style, DWORD exStyle, std::u16string fontFace,
                      int pointSize, int weight, int charset, std::vector<DialogControlTemplate> controls) {
    // Position, caption and italics keep the defaults of DialogTemplate. ExpectSameTemplate
    // compares them too, so a template that gains a caption needs more than this helper.
    DialogTemplate dialog;
    dialog.number = number;
    dialog.cx = cx;
    dialog.cy = cy;
    dialog.style = style;
    dialog.exStyle = exStyle;
    dialog.fontFace = std::move(fontFace);
    dialog.pointSize = pointSize;
    dialog.weight = weight;
    dialog.charset = charset;
    dialog.controls = std::move(controls);
    return dialog;
}

// The values are written out here and not taken from the script, so a slip in either the script or
// the parser shows up. A wanted change to a dialog has to be made in both places. The order of
// controls counts, because they are compared by index; in 131, for instance, 1006 comes after
// 1008.
std::vector<DialogTemplate> ExpectedTemplates() {
    const DWORD titleButtonStyle = 0x50010000; // WS_CHILD | WS_VISIBLE | WS_TABSTOP
    return {
        Dialog(102, 561, 386, 0x9000004C, 0x00040000, u"MS Shell Dlg", 9, 0, 1, {}),
        Dialog(132, 387, 333, 0x9000004C, 0, u"MS Shell Dlg", 9, 0, 1,
               {
                   {1005, button, u"", 366, 0, 14, 16, 0x5001018B, 0x20},
                   {1006, button, u"", 347, 0, 13, 14, 0x5001008B, 0x20},
                   {1000, browser, u"", 0, 17, 372, 265, 0x40000000, 0},
               }),
        Dialog(131, 256, 110, 0x8008004C, 0x00040080, u"MS Shell Dlg", 8, 0, 1,
               {
                   {1000, browser, u"", 7, 71, 441, 192, 0x40010000, 0},
                   {1002, staticText, u"Static", 7, 7, 96, 13, 0x50020200, 0},
                   {1001, button, u"X", 428, 7, 20, 14, titleButtonStyle, 0},
                   {1009, button, u"max", 407, 7, 20, 14, titleButtonStyle, 0},
                   {1003, button, u"-", 388, 7, 20, 14, titleButtonStyle, 0},
                   {1004, button, u"full", 349, 7, 36, 14, titleButtonStyle, 0},
                   {1005, button, u"boss", 311, 7, 36, 14, titleButtonStyle, 0},
                   {1007, button, u"refresh", 239, 7, 36, 14, titleButtonStyle, 0},
                   {1008, button, u"server", 203, 7, 36, 14, titleButtonStyle, 0},
                   {1006, button, u"clean", 277, 7, 36, 14, titleButtonStyle, 0},
                   {1011, button, u"normal", 183, 7, 20, 14, titleButtonStyle, 0},
               }),
        Dialog(172, 256, 110, 0x90080044, 0, u"宋体", 10, 400, 134,
               {
                   {1002, staticText, u"Static", 35, 7, 76, 9, 0x50020001, 0x20},
                   {1008, button, u"Button1", 18, 35, 50, 14, 0x50010000, 0},
                   {1009, button, u"Button2", 80, 35, 50, 14, 0x50010000, 0},
                   {1003, staticText, u"确定要退出游戏吗\uFF1F", 16, 17, 110, 24, 0x50020001, 0x20},
               }),
        Dialog(173, 256, 111, 0x90000044, 0, u"宋体", 10, 400, 134,
               {
                   {1002, staticText, u"缓存清理中\uFF0C请稍后...", 82, 65, 87, 9, 0x50020000, 0x20},
                   {1009, staticText, u"", 105, 29, 35, 28, 0x50000007, 0},
               }),
    };
}

void ExpectSameTemplate(const DialogTemplate& actual, const DialogTemplate& expected) {
    SCOPED_TRACE(expected.number);
    EXPECT_EQ(actual.number, expected.number);
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.cx, expected.cx);
    EXPECT_EQ(actual.cy, expected.cy);
    EXPECT_EQ(actual.style, expected.style);
    EXPECT_EQ(actual.exStyle, expected.exStyle);
    // With == inside EXPECT_TRUE a failure reports that the UTF-16 texts differ, but not what they
    // are.
    EXPECT_TRUE(actual.caption == expected.caption);
    EXPECT_TRUE(actual.fontFace == expected.fontFace);
    EXPECT_EQ(actual.pointSize, expected.pointSize);
    EXPECT_EQ(actual.weight, expected.weight);
    EXPECT_EQ(actual.italic, expected.italic);
    EXPECT_EQ(actual.charset, expected.charset);
    // Stops before the loop could index past the end of a shorter list. It leaves just this
    // function, so the caller goes on with the next template.
    ASSERT_EQ(actual.controls.size(), expected.controls.size());
    for (std::size_t i = 0; i < expected.controls.size(); ++i) {
        const DialogControlTemplate& a = actual.controls[i];
        const DialogControlTemplate& e = expected.controls[i];
        // Added to the dialog's number above, so a failure message names both the dialog and the
        // control.
        SCOPED_TRACE(e.id);
        EXPECT_EQ(a.id, e.id);
        EXPECT_EQ(a.className, e.className);
        EXPECT_TRUE(a.text == e.text);
        EXPECT_EQ(a.x, e.x);
        EXPECT_EQ(a.y, e.y);
        EXPECT_EQ(a.cx, e.cx);
        EXPECT_EQ(a.cy, e.cy);
        EXPECT_EQ(a.style, e.style);
        EXPECT_EQ(a.exStyle, e.exStyle);
    }
}

TEST(DialogTemplateTest, EveryTemplateHasItsNumbersControlsStylesAndTexts) {
    for (const DialogTemplate& expected : ExpectedTemplates()) {
        auto actual = platform::LoadDialogTemplate(expected.number);
        ASSERT_TRUE(actual.has_value()) << expected.number;
        ExpectSameTemplate(*actual, expected);
    }
}

TEST(DialogTemplateTest, ParserReadsEscapesCommentsAndHexAndDropsMalformedDialogs) {
    // Dialog 7 tries what is allowed: comments, hex and decimal numbers, escaped quotes and a #
    // inside quotes, which is text. Dialogs 8, 9 and 10 each hold one mistake, and the png line
    // belongs to no dialog. Dialog 12 consists of a header alone, which is enough, and being read
    // shows that parsing carries on after the dropped ones.
    const char* script = R"(# a comment
dialog 7 1 2 30 40 0x80000000 12   # trailing comment
    font "Face \"quoted\" \\ #" 11 700 1 134
    caption "Title"
    control static 5 "a#b" 1 2 3 4 0x1 0
end
dialog 8 0 0 10 10 0 0
    control slider 9 "" 0 0 1 1 0 0
end
dialog 9 0 0 10 10 0 0
    control button 9 "" 0 0 1 1 zz 0
end
dialog 10 0 0 10 10 0 0
    caption "unterminated
end
png 11 "file.png"
dialog 12 0 0 10 10 0x10 0
end
)";
    auto dialogs = platform::ParseDialogTemplates(script);
    ASSERT_EQ(dialogs.size(), 2u) << "unknown kind, bad number and open string each drop their dialog";
    const DialogTemplate& d = dialogs[0];
    EXPECT_EQ(d.number, 7);
    EXPECT_EQ(d.style, 0x80000000u);
    EXPECT_EQ(d.exStyle, 12u);
    EXPECT_TRUE(d.fontFace == u"Face \"quoted\" \\ #");
    EXPECT_EQ(d.weight, 700);
    EXPECT_TRUE(d.italic);
    EXPECT_EQ(d.charset, 134);
    EXPECT_TRUE(d.caption == u"Title");
    ASSERT_EQ(d.controls.size(), 1u);
    EXPECT_TRUE(d.controls[0].text == u"a#b");
    // The script's lower-case "static" becomes the window class name "Static".
    EXPECT_EQ(d.controls[0].className, "Static");
    EXPECT_EQ(dialogs[1].number, 12);
    EXPECT_EQ(dialogs[1].style, 0x10u);
}

TEST(StringTableTest, ParserReadsOnlyTheTablesWellFormedLinesAndKeepsTheFirstOfANumber) {
    // A bad line costs just itself here, whereas a bad line drops a whole dialog. Of the first
    // table 1 and 0x10, that is 16, remain; the second line for 1 does not replace the first.
    // Entries outside a table or inside a dialog are ignored, and the second table adds to the
    // same map.
    const char* script = R"(stringtable
    1 "plain"   # a comment
    0x10 "hex \"quoted\" \\ #"
    3 unquoted
    4 "unterminated
    x "no number"
    5 "one" "two"
    1 "a second one"
    "6" "quoted number"
end
7 "outside a table"
dialog 8 0 0 10 10 0 0
    9 "inside a dialog"
end
stringtable
    11 ""
end
)";
    const std::map<int, std::string> expected = {{1, "plain"}, {16, "hex \"quoted\" \\ #"}, {11, ""}};
    EXPECT_EQ(platform::ParseStringTables(script), expected);
    EXPECT_FALSE(platform::LoadResourceString(-1));
}

TEST(DialogTemplateTest, EmbeddedScriptIsTheResourceScript) {
    std::ifstream file(YUNZHAN_RESOURCE_SCRIPT, std::ios::binary);
    ASSERT_TRUE(file) << YUNZHAN_RESOURCE_SCRIPT;
    // Braces are used because with parentheses this line could be read as the declaration of a
    // function. The comparison is byte for byte, so it fails when the script was edited and the
    // program not rebuilt.
    const std::string onDisk{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(platform::ResourceScriptText(), onDisk);
}

TEST(ResourcesTest, APagesFileIsEmbeddedAsItIsUnderItsOwnType) {
    const std::string script = YUNZHAN_RESOURCE_SCRIPT;
    // Cutting the script's path at its last slash leaves its folder, and the page files are looked
    // up in html below it.
    std::ifstream file(script.substr(0, script.rfind('/')) + "/html/error_page.css", std::ios::binary);
    ASSERT_TRUE(file);
    const std::string onDisk{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(platform::FindHtmlResource(200), onDisk);
    EXPECT_FALSE(platform::FindHtmlResource(201)) << "201 is a string";
    EXPECT_FALSE(FindResourceBytes(ResourceType::Png, 200)) << "200 is a page's file, not a PNG";
}

} // namespace

namespace {

// The largest difference in one channel between the means of matching blocks of a picture (4 x 4 pixels) and
// of a picture of twice its size (8 x 8): glyphs hinted a pixel apart at either size stay below it, another
// picture does not. Premultiplied channels, 0..255.
double LargestBlockDifference(cairo_surface_t* small, cairo_surface_t* large) {
    constexpr int block = 4;
    // Averages one channel over a square. The shift picks the channel from the 32-bit pixel: 0
    // blue, 8 green, 16 red, 24 alpha.
    auto mean = [](cairo_surface_t* s, int left, int top, int size, int shift) {
        int sum = 0;
        for (int y = top; y < top + size; ++y)
            for (int x = left; x < left + size; ++x)
                sum += int(Pixel(s, x, y) >> shift & 0xFF);
        return double(sum) / (size * size);
    };
    double largest = 0;
    // The block at (24, 8) is compared with the 8 x 8 block at (48, 16) of the large picture.
    // Columns and rows that do not fill a block are left out: at a width of 29, seven blocks cover
    // 28 columns.
    for (int y = 0; y + block <= cairo_image_surface_get_height(small); y += block)
        for (int x = 0; x + block <= cairo_image_surface_get_width(small); x += block)
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(mean(small, x, y, block, shift) -
                                                     mean(large, 2 * x, 2 * y, 2 * block, shift)));
    return largest;
}

} // namespace

TEST(ResourcesTest, EveryPngIsEmbeddedAlsoAtTwiceItsSizeAsTheSamePicture) {
    std::vector<std::pair<ResourceType, int>> images;
    for (const PngCase& c : pngCases)
        images.emplace_back(ResourceType::Png, c.number);
    // The icon is stored as a PNG too, so it can go through the same checks under its own type.
    images.emplace_back(ResourceType::Icon, 128);
    for (auto [type, number] : images) {
        SCOPED_TRACE(number);
        auto small = FindResourceBytes(type, number);
        // The third argument asks for the copy at that scale; the call above leaves it out and
        // gets the plain size.
        auto large = FindResourceBytes(type, number, 2);
        ASSERT_TRUE(small && large);
        auto smallHeader = ReadPngHeader(*small);
        auto largeHeader = ReadPngHeader(*large);
        ASSERT_TRUE(smallHeader && largeHeader);
        EXPECT_EQ(largeHeader->width, 2 * smallHeader->width);
        EXPECT_EQ(largeHeader->height, 2 * smallHeader->height);
        EXPECT_EQ(largeHeader->colourType, smallHeader->colourType);
        Surface smallImage = DecodePng(*small);
        Surface largeImage = DecodePng(*large);
        // The sizes have to be certain before the comparison below, which reads the large picture
        // at doubled coordinates without a range check.
        ASSERT_EQ(cairo_image_surface_get_width(largeImage.get()),
                  2 * cairo_image_surface_get_width(smallImage.get()));
        ASSERT_EQ(cairo_image_surface_get_height(largeImage.get()),
                  2 * cairo_image_surface_get_height(smallImage.get()));
        // The same drawing at more pixels, not another image (two different button glyphs differ by 100).
        EXPECT_LT(LargestBlockDifference(smallImage.get(), largeImage.get()), 64.0);
    }
}

TEST(ResourcesTest, EveryBitmapIsEmbeddedAlsoAtTwiceItsSize) {
    for (const BmpCase& c : bmpCases) {
        SCOPED_TRACE(c.number);
        auto bytes = FindResourceBytes(ResourceType::Bitmap, c.number, 2);
        ASSERT_TRUE(bytes.has_value());
        auto info = ReadBmpHeader(*bytes);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->width, 2 * c.width);
        EXPECT_EQ(info->height, 2 * c.height);
        EXPECT_EQ(info->bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(info->compression, 0u);
        // The padding is worked out anew, since it does not simply double: 57 pixels of 8 bits
        // take 60 bytes, 114 take 116. Number 187 at twice its size is thus 1078 + 116 * 80 =
        // 10358 bytes when its table is full.
        const std::size_t rowSize = (std::size_t(info->width) * c.bitsPerPixel / 8 + 3) & ~std::size_t(3);
        EXPECT_EQ(bytes->size(), info->pixelOffset + rowSize * std::size_t(info->height));
    }
}

TEST(ResourcesTest, ScaledImageIsFoundFromACopyOfTheImagesBytes) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<Bytes> expected;
    };
    const Bytes login = *FindResourceBytes(ResourceType::Png, 155);
    std::vector<std::uint8_t> altered(login.begin(), login.end());
    // Flipping a bit in the middle leaves the length and the PNG header as they were, so a match
    // on those alone would be caught here.
    altered[altered.size() / 2] ^= 1;
    std::vector<std::uint8_t> truncated(login.begin(), login.end() - 1);
    const Bytes button = *FindResourceBytes(ResourceType::Png, 166);
    const Case cases[] = {
        {"copy of the login artwork",
         {login.begin(), login.end()},
         FindResourceBytes(ResourceType::Png, 155, 2)},
        {"copy of a button strip",
         {button.begin(), button.end()},
         FindResourceBytes(ResourceType::Png, 166, 2)},
        {"one bit changed", altered, std::nullopt},
        {"one byte short", truncated, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto found = platform::FindScaledImage(ResourceType::Png, c.bytes, 2);
        // Besides checking the outcome, this makes it valid to dereference the expected value
        // whenever something was found.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            // Comparing addresses, not contents, shows that the result is the embedded image
            // itself and not a copy of it.
            EXPECT_EQ(found->data(), c.expected->data());
            EXPECT_EQ(found->size(), c.expected->size());
        }
    }
    // A bitmap's file is no PNG resource.
    const Bytes bar = *FindResourceBytes(ResourceType::Bitmap, 136);
    EXPECT_FALSE(platform::FindScaledImage(ResourceType::Png, bar, 2));
}
