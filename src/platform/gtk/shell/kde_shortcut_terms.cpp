/*
 * Turns the launcher's keys into the forms KDE's shortcut service uses, and reads its answer back.
 * QtKeyCode gives the number to ask for, KdeActionName and then KdeActionId give the identity to
 * ask under, and KdeActionHoldsAKey judges the reply. The functions keep no state between calls.
 */
#include "platform/gtk/shell/kde_shortcut_terms.h"

#include "platform/support/glib_ptr.h"

#include <string_view>

namespace platform::x11 {

namespace {

constexpr std::string_view actionPrefix = "hot-key-";

constexpr int qtKeyF1 = 0x01000030;
constexpr int qtShift = 0x02000000;
constexpr int qtControl = 0x04000000;
constexpr int qtAlt = 0x08000000;
constexpr int qtMeta = 0x10000000;

} // namespace

std::optional<int> QtKeyCode(UINT modifiers, UINT virtualKey) {
    // Modifier bits lie above the key's own bits, so OR joins them without loss: Control with F10
    // is 0x01000030 + 9, then | 0x04000000, giving 0x05000039.
    int key = 0;
    // Qt numbers letters and digits as their upper-case characters, as the virtual keys do.
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        key = int(virtualKey);
    else if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        key = qtKeyF1 + int(virtualKey - VK_F1);
    else
        return std::nullopt;
    if (modifiers & MOD_SHIFT)
        key |= qtShift;
    if (modifiers & MOD_CONTROL)
        key |= qtControl;
    if (modifiers & MOD_ALT)
        key |= qtAlt;
    if (modifiers & MOD_WIN)
        key |= qtMeta;
    return key;
}

std::string KdeActionName(const std::string& trigger) {
    return std::string(actionPrefix) + trigger;
}

GVariant* KdeActionId(const std::string& actionName) {
    // The name must come from KdeActionName: substr drops the prefix's eight characters unchecked,
    // and throws on a shorter name.
    const std::string friendly =
        std::string(kdeComponent) + " hot key " + actionName.substr(actionPrefix.size());
    const char* strings[] = {kdeComponent, actionName.c_str(), kdeComponent, friendly.c_str()};
    // The result is a floating reference, which the call it is passed to takes over.
    return g_variant_new_strv(strings, 4);
}

bool KdeActionHoldsAKey(GVariant* reply) {
    if (!reply || !g_variant_is_of_type(reply, G_VARIANT_TYPE("(ai)")))
        return false;
    GVariantPtr keys(g_variant_get_child_value(reply, 0));
    gsize count = 0;
    const auto* values =
        static_cast<const gint32*>(g_variant_get_fixed_array(keys.get(), &count, sizeof(gint32)));
    // Zero stands for no key, so an empty list and one of zeros both give false.
    for (gsize index = 0; index < count; ++index)
        if (values[index] != 0)
            return true;
    return false;
}

} // namespace platform::x11
