// The tray menu as dbusmenu hosts read it: items numbered from 1 under the root, labels with the menu's own
// underscores kept, and only the items the menu has.
#include "platform/gtk/shell/dbus_menu_layout.h"

#include "platform/support/glib_ptr.h"

#include <gtest/gtest.h>

namespace platform::x11 {
namespace {

// Prints the GVariant answers built from a two-item menu and compares them with exact text. Ids
// are positions, 1 and 2 under root 0, while the records' own numbers, 1001 and 1002, come back
// only through DbusMenuCommand. The second label holds an underscore so that its doubling shows in
// the answers.
const std::vector<MenuItemRecord> menu{{1001, u"退出"}, {1002, u"a_b"}};

std::string Printed(GVariant* value) {
    // Ownership is taken before the test for null, so the variant is released on either return.
    // Null becomes the text "null", which lets a test expect an absent layout.
    GVariantPtr owned = TakeVariant(value);
    if (!owned)
        return "null";
    // FALSE leaves out type annotations at the top, but GLib still prints them inside a variant:
    // the same empty child list reads @av [] within the root and [] when the item is asked for
    // directly.
    GCharPtr text(g_variant_print(owned.get(), FALSE));
    return text.get();
}

TEST(DbusMenuLayoutTest, TheRootHoldsTheItemsInOrderAndAnItemItsLabel) {
    EXPECT_EQ(
        Printed(DbusMenuLayout(menu, 0)),
        "(0, {'children-display': <'submenu'>}, [<(1, {'label': <'退出'>, 'enabled': <true>, 'visible': "
        "<true>}, @av [])>, <(2, {'label': <'a__b'>, 'enabled': <true>, 'visible': <true>}, @av [])>])");
    EXPECT_EQ(Printed(DbusMenuLayout(menu, 2)),
              "(2, {'label': <'a__b'>, 'enabled': <true>, 'visible': <true>}, [])");
    // Valid ids here are 0 to 2, so one past the end and a negative one both give no layout.
    EXPECT_EQ(Printed(DbusMenuLayout(menu, 3)), "null");
    EXPECT_EQ(Printed(DbusMenuLayout(menu, -1)), "null");
    EXPECT_EQ(Printed(DbusMenuLayout({}, 0)), "(0, {'children-display': <'submenu'>}, [])");
}

TEST(DbusMenuLayoutTest, GroupPropertiesAreOfTheKnownIdsOrOfAll) {
    // The unknown id 7 is left out without spoiling the answer for 1. An empty id list, below,
    // means everything, root included.
    EXPECT_EQ(Printed(DbusMenuGroupProperties(menu, {1, 7})),
              "[(1, {'label': <'退出'>, 'enabled': <true>, 'visible': <true>})]");
    EXPECT_EQ(
        Printed(DbusMenuGroupProperties(menu, {})),
        "[(0, {'children-display': <'submenu'>}), (1, {'label': <'退出'>, 'enabled': <true>, 'visible': "
        "<true>}), (2, {'label': <'a__b'>, 'enabled': <true>, 'visible': <true>})]");
}

TEST(DbusMenuLayoutTest, OnlyAnItemHasACommand) {
    const struct {
        int id;
        std::optional<UINT> command;
    } cases[] = {{1, 1001u}, {2, 1002u}, {0, std::nullopt}, {3, std::nullopt}, {-1, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(DbusMenuCommand(menu, c.id), c.command) << c.id;
}

TEST(DbusMenuLayoutTest, UnderscoresAreDoubledAndTheRestKept) {
    // In a dbusmenu label a single underscore marks the access key and a doubled one shows as
    // itself, so the three in a__b_ become six.
    const struct {
        std::u16string text;
        std::string label;
    } cases[] = {{u"退出", "退出"}, {u"_", "__"}, {u"a__b_", "a____b__"}, {u"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(DbusMenuLabel(c.text), c.label);
}

} // namespace
} // namespace platform::x11
