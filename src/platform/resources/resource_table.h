// The images and the resource script compiled into the program, looked up by type and number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

enum class ResourceType { Png, Bitmap, Icon };

// The bytes of an embedded resource (a PNG file, a BMP file, an icon stored as a PNG file), or nullopt for a
// number that does not exist. The bytes live as long as the program.
std::optional<std::span<const std::uint8_t>> FindResourceBytes(ResourceType type, int number);

// The text of the resource script the images were declared in; the dialog templates are read from it.
std::string_view ResourceScriptText();

} // namespace platform
