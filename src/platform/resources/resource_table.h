// The images, the pages' files and the resource script compiled into the program, looked up by type and
// number. Every image is there at its size and at twice its size, for screens that show two device pixels to
// a logical one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

enum class ResourceType { Png, Bitmap, Icon, Html };

// The bytes of an embedded resource (a PNG file, a BMP file, an icon stored as a PNG file, a page's file), or
// nullopt for a number that does not exist. The bytes live as long as the program.
// `scale` 2 gives the same image drawn at twice the size.
std::optional<std::span<const std::uint8_t>> FindResourceBytes(ResourceType type, int number, int scale = 1);

// The number of the embedded image whose file (of scale 1) is exactly `bytes`, or nullopt when `bytes` are no
// embedded image. Images decoded from a copy of a resource find their own file and larger drawing this way.
std::optional<int> EmbeddedImageNumber(ResourceType type, std::span<const std::uint8_t> bytes);

// The image at `scale` of the embedded image whose file is exactly `bytes` (of scale 1), or nullopt when
// `bytes` are no embedded image.
std::optional<std::span<const std::uint8_t>> FindScaledImage(ResourceType type,
                                                             std::span<const std::uint8_t> bytes, int scale);

// The text of an embedded page's file (markup or style), or nullopt for a number that does not exist. The
// text lives as long as the program.
std::optional<std::string_view> FindHtmlResource(int number);

// The text of the resource script the images were declared in; the dialog templates are read from it.
std::string_view ResourceScriptText();

} // namespace platform
