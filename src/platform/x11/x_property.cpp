/*
 * Reads a window property with a single request, as a list of longs or as raw bytes. Both readers
 * copy the value out of Xlib's buffer, and both return an empty result when the request fails or
 * the property has another type or format.
 */
#include "platform/x11/x_property.h"

#include <memory>

namespace platform::x11 {

namespace {

// Buffers from XGetWindowProperty must go back through XFree, not delete.
struct XFreeRelease {
    void operator()(unsigned char* data) const { XFree(data); }
};

} // namespace

std::vector<long> LongProperty(::Display* display, ::Window window, Atom name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* raw = nullptr;
    // Offset and length count 32-bit units, so at most 1024 values are returned.
    if (XGetWindowProperty(display, window, name, 0, 1024, False, type, &actualType, &format, &count,
                           &remaining, &raw) != Success)
        return {};
    // Owned before the checks, so a mismatch frees the buffer too.
    std::unique_ptr<unsigned char, XFreeRelease> data(raw);
    if (actualType != type || format != 32 || !data)
        return {};
    // Format 32 properties arrive as longs.
    const long* values = reinterpret_cast<const long*>(data.get());
    return std::vector<long>(values, values + count);
}

std::string TextProperty(::Display* display, ::Window window, Atom name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* raw = nullptr;
    // The same 1024 units hold up to 4096 bytes of text.
    if (XGetWindowProperty(display, window, name, 0, 1024, False, type, &actualType, &format, &count,
                           &remaining, &raw) != Success)
        return {};
    std::unique_ptr<unsigned char, XFreeRelease> data(raw);
    if (actualType != type || format != 8 || !data)
        return {};
    // Built from the count, so zero bytes inside the value are kept.
    return std::string(reinterpret_cast<const char*>(data.get()), count);
}

} // namespace platform::x11
