/*
 * Translates between the launcher's list of menu records and the ids and GVariants of dbusmenu.
 * All the functions share one numbering: 0 is the root, and id n is the record at index n - 1, so
 * an id has a meaning only against the list it was read from.
 */
#include "platform/gtk/shell/dbus_menu_layout.h"

#include "platform/support/text.h"

namespace platform::x11 {

namespace {

// The caller must have checked the id: it is used as an index without a test.
GVariant* ItemProperties(const std::vector<MenuItemRecord>& items, int id) {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    if (id == 0) {
        g_variant_builder_add(&properties, "{sv}", "children-display", g_variant_new_string("submenu"));
    } else {
        const std::string label = DbusMenuLabel(items[std::size_t(id - 1)].text);
        g_variant_builder_add(&properties, "{sv}", "label", g_variant_new_string(label.c_str()));
        g_variant_builder_add(&properties, "{sv}", "enabled", g_variant_new_boolean(TRUE));
        g_variant_builder_add(&properties, "{sv}", "visible", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&properties);
}

// With three items the ids 0 to 3 are known; 0 is known even in an empty menu.
bool Known(const std::vector<MenuItemRecord>& items, int id) {
    return id >= 0 && std::size_t(id) <= items.size();
}

} // namespace

std::string DbusMenuLabel(const std::u16string& text) {
    std::string label;
    // Going byte by byte is sound in UTF-8, where the bytes of a longer character are never an
    // underscore. "a_b" becomes "a__b".
    for (char c : Utf16ToUtf8(text)) {
        label += c;
        if (c == '_')
            label += '_';
    }
    return label;
}

GVariant* DbusMenuLayout(const std::vector<MenuItemRecord>& items, int parent) {
    if (!Known(items, parent))
        return nullptr;
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // Only the root has children, so the recursion ends after one level and each item gets an
    // empty child list.
    if (parent == 0)
        for (int id = 1; std::size_t(id) <= items.size(); ++id)
            g_variant_builder_add(&children, "v", DbusMenuLayout(items, id));
    return g_variant_new("(i@a{sv}av)", parent, ItemProperties(items, parent), &children);
}

GVariant* DbusMenuGroupProperties(const std::vector<MenuItemRecord>& items, const std::vector<int>& ids) {
    GVariantBuilder group;
    g_variant_builder_init(&group, G_VARIANT_TYPE("a(ia{sv})"));
    auto add = [&](int id) { g_variant_builder_add(&group, "(i@a{sv})", id, ItemProperties(items, id)); };
    // The whole menu here includes the root, id 0.
    if (ids.empty())
        for (int id = 0; std::size_t(id) <= items.size(); ++id)
            add(id);
    for (int id : ids)
        if (Known(items, id))
            add(id);
    return g_variant_builder_end(&group);
}

std::optional<UINT> DbusMenuCommand(const std::vector<MenuItemRecord>& items, int id) {
    if (id < 1 || std::size_t(id) > items.size())
        return std::nullopt;
    return items[std::size_t(id - 1)].command;
}

} // namespace platform::x11
