/*
 * Translates keys and modifier masks in both directions without keeping any state. Letters, digits
 * and function keys are contiguous in both numberings and are converted by offset, while the
 * remaining keys go through one table searched from either side. The key mapping is not one to
 * one, so a round trip may return a different key symbol.
 */
#include "platform/gtk/windows/key_codes.h"

#include <X11/keysym.h>

#include <array>

namespace platform::x11 {

namespace {

// One row of the table. Several rows may share a virtual key, and then their order matters.
struct KeyPair {
    UINT virtualKey;
    unsigned long keySym;
};

// Keys outside the letter, digit and function-key ranges.
constexpr std::array namedKeys{
    KeyPair{0x08, XK_BackSpace},     KeyPair{0x09, XK_Tab},       KeyPair{VK_RETURN, XK_Return},
    KeyPair{VK_RETURN, XK_KP_Enter}, KeyPair{0x10, XK_Shift_L},   KeyPair{0x10, XK_Shift_R},
    KeyPair{0x11, XK_Control_L},     KeyPair{0x11, XK_Control_R}, KeyPair{0x12, XK_Alt_L},
    KeyPair{0x12, XK_Alt_R},         KeyPair{0x13, XK_Pause},     KeyPair{0x14, XK_Caps_Lock},
    KeyPair{VK_ESCAPE, XK_Escape},   KeyPair{0x20, XK_space},     KeyPair{0x21, XK_Prior},
    KeyPair{0x22, XK_Next},          KeyPair{0x23, XK_End},       KeyPair{0x24, XK_Home},
    KeyPair{0x25, XK_Left},          KeyPair{0x26, XK_Up},        KeyPair{0x27, XK_Right},
    KeyPair{0x28, XK_Down},          KeyPair{0x2D, XK_Insert},    KeyPair{0x2E, XK_Delete},
    KeyPair{0x90, XK_Num_Lock},
};

} // namespace

// Both letter cases give the same code: XK_c and XK_C each lie 2 past their range's start, so both
// become 'A' + 2 = 'C'.
UINT VirtualKeyFromKeySym(unsigned long keySym) {
    if (keySym >= XK_a && keySym <= XK_z)
        return UINT('A' + (keySym - XK_a));
    if (keySym >= XK_A && keySym <= XK_Z)
        return UINT('A' + (keySym - XK_A));
    if (keySym >= XK_0 && keySym <= XK_9)
        return UINT('0' + (keySym - XK_0));
    if (keySym >= XK_F1 && keySym <= XK_F24)
        return UINT(VK_F1 + (keySym - XK_F1));
    for (const KeyPair& pair : namedKeys)
        if (pair.keySym == keySym)
            return pair.virtualKey;
    return 0;
}

// Letters come back as the lower-case symbol, so XK_A turned into 'A' returns as XK_a.
unsigned long KeySymFromVirtualKey(UINT virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        return XK_F1 + (virtualKey - VK_F1);
    // The first matching row wins: VK_RETURN gives XK_Return rather than XK_KP_Enter, and 0x10
    // gives the left Shift. Reordering those rows would change the result.
    for (const KeyPair& pair : namedKeys)
        if (pair.virtualKey == virtualKey)
            return pair.keySym;
    return NoSymbol;
}

// Alt is taken to be on Mod1 and the Windows key on Mod4, the usual X layout.
unsigned XModifiersFromHotKey(UINT modifiers) {
    unsigned mask = 0;
    if (modifiers & MOD_ALT)
        mask |= Mod1Mask;
    if (modifiers & MOD_CONTROL)
        mask |= ControlMask;
    if (modifiers & MOD_SHIFT)
        mask |= ShiftMask;
    if (modifiers & MOD_WIN)
        mask |= Mod4Mask;
    return mask;
}

// Bits not tested here drop out: Control with Mod2 (0x04 | 0x10 = 0x14) gives just MOD_CONTROL.
UINT HotKeyModifiersFromX(unsigned state) {
    UINT modifiers = 0;
    if (state & Mod1Mask)
        modifiers |= MOD_ALT;
    if (state & ControlMask)
        modifiers |= MOD_CONTROL;
    if (state & ShiftMask)
        modifiers |= MOD_SHIFT;
    if (state & Mod4Mask)
        modifiers |= MOD_WIN;
    return modifiers;
}

} // namespace platform::x11
