#include "platform/gtk/windows/x_property.h"

#include <memory>

namespace platform::x11 {

namespace {

struct PropertyItems {
    XMemory<unsigned char> data; // none when the window has no such property
    unsigned long count = 0;
};

// The property's items when it has that type and format (8, 16 or 32 bits an item).
PropertyItems ReadProperty(::Display* display, ::Window window, Atom name, Atom type, int wantedFormat) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, type, &actualType, &format, &count,
                           &remaining, &raw) != Success)
        return {};
    PropertyItems items{XMemory<unsigned char>(raw), count};
    if (actualType != type || format != wantedFormat)
        return {};
    return items;
}

} // namespace

std::vector<long> LongProperty(::Display* display, ::Window window, Atom name, Atom type) {
    const PropertyItems items = ReadProperty(display, window, name, type, 32);
    if (!items.data)
        return {};
    // Format 32 properties arrive as longs.
    const long* values = reinterpret_cast<const long*>(items.data.get());
    return std::vector<long>(values, values + items.count);
}

std::string TextProperty(::Display* display, ::Window window, Atom name, Atom type) {
    const PropertyItems items = ReadProperty(display, window, name, type, 8);
    if (!items.data)
        return {};
    return std::string(reinterpret_cast<const char*>(items.data.get()), items.count);
}

} // namespace platform::x11
