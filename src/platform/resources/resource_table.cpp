#include "platform/resources/resource_table.h"

#include <algorithm>

namespace {

// One row of the table that the build assembles from the resource script (res/CMakeLists.txt).
struct EmbeddedResource {
    std::uint32_t type;
    std::int32_t number;
    std::uint32_t scale;
    std::uint32_t unused;
    const std::uint8_t* data;
    std::uint64_t size;
};

// Type codes written by the build; the script itself travels under its own code.
constexpr std::uint32_t scriptTypeCode = 3;

} // namespace

// The assembler's symbol names, shared with the resource build step.
extern "C" const EmbeddedResource yunzhan_resource_table[]; // NOLINT(readability-identifier-naming)
extern "C" const std::uint64_t yunzhan_resource_count;      // NOLINT(readability-identifier-naming)

namespace platform {

namespace {

std::span<const EmbeddedResource> Table() {
    return {yunzhan_resource_table, std::size_t(yunzhan_resource_count)};
}

std::uint32_t TypeCode(ResourceType type) {
    switch (type) {
    case ResourceType::Png:
        return 0;
    case ResourceType::Bitmap:
        return 1;
    case ResourceType::Icon:
        return 2;
    case ResourceType::Html:
        return 4;
    }
    return ~0u;
}

} // namespace

std::optional<std::span<const std::uint8_t>> FindResourceBytes(ResourceType type, int number, int scale) {
    std::uint32_t code = TypeCode(type);
    for (const EmbeddedResource& resource : Table()) {
        if (resource.type == code && resource.number == number && resource.scale == std::uint32_t(scale)) {
            return std::span<const std::uint8_t>(resource.data, std::size_t(resource.size));
        }
    }
    return std::nullopt;
}

std::optional<int> EmbeddedImageNumber(ResourceType type, std::span<const std::uint8_t> bytes) {
    std::uint32_t code = TypeCode(type);
    for (const EmbeddedResource& resource : Table()) {
        // Sizes first: a file's bytes are compared only with the one image of the same length.
        if (resource.type == code && resource.scale == 1 && resource.size == bytes.size() &&
            std::equal(bytes.begin(), bytes.end(), resource.data))
            return resource.number;
    }
    return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> FindScaledImage(ResourceType type,
                                                             std::span<const std::uint8_t> bytes, int scale) {
    if (std::optional<int> number = EmbeddedImageNumber(type, bytes))
        return FindResourceBytes(type, *number, scale);
    return std::nullopt;
}

std::optional<std::string_view> FindHtmlResource(int number) {
    if (std::optional<std::span<const std::uint8_t>> bytes = FindResourceBytes(ResourceType::Html, number))
        return std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return std::nullopt;
}

std::string_view ResourceScriptText() {
    for (const EmbeddedResource& resource : Table()) {
        if (resource.type == scriptTypeCode) {
            return {reinterpret_cast<const char*>(resource.data), std::size_t(resource.size)};
        }
    }
    return {};
}

} // namespace platform
