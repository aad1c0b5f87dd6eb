// The desktop portal's words for global shortcuts, without a bus: request paths, triggers and answers.
#include "platform/gtk/shell/shortcut_portal_terms.h"

#include "platform/support/glib_ptr.h"

#include <gtest/gtest.h>

namespace platform::x11 {
namespace {

TEST(ShortcutPortalTerms, TheRequestPathIsTheSenderWithoutItsColonAndDotsThenTheToken) {
    // The leading colon goes, dots become underscores and the token is appended unchanged. Working
    // the path out beforehand lets a client listen for the portal's answer before it sends the
    // request.
    EXPECT_EQ(PortalRequestPath(":1.42", "yunzhan3"),
              "/org/freedesktop/portal/desktop/request/1_42/yunzhan3");
    EXPECT_EQ(PortalRequestPath(":12.7.3", "t"), "/org/freedesktop/portal/desktop/request/12_7_3/t");
    EXPECT_EQ(PortalSessionPath(":1.42", "yunzhan3"),
              "/org/freedesktop/portal/desktop/session/1_42/yunzhan3");
}

struct TriggerCase {
    const char* name;
    UINT modifiers;
    UINT virtualKey;
    // No value when the key has no name that a trigger could carry, whatever the modifiers.
    std::optional<std::string> trigger;
};

TEST(ShortcutPortalTerms, TriggersNameCtrlAltShiftLogoInThatOrderThenTheKey) {
    // The modifier flags are combined in a different order from the expected words, so the order
    // of the words comes from ShortcutTrigger itself. A digit or F key keeps its name, while the
    // letter key 'A' becomes "a".
    const TriggerCase cases[] = {
        {"F10 alone", 0u, VK_F10, "F10"},
        {"F11 alone", 0u, VK_F11, "F11"},
        {"a letter is lower case", 0u, 'A', "a"},
        {"every modifier", MOD_SHIFT | MOD_ALT | MOD_CONTROL | 0x8, VK_F10, "CTRL+ALT+SHIFT+LOGO+F10"},
        {"control and alt", MOD_ALT | MOD_CONTROL, '1', "CTRL+ALT+1"},
        {"a key without a name", 0u, 0xFF, std::nullopt},
    };
    for (const TriggerCase& c : cases)
        EXPECT_EQ(ShortcutTrigger(c.modifiers, c.virtualKey), c.trigger) << c.name;
}

// Reads a value in GVariant's text form. No type is passed, so the text must settle its own: an
// empty dictionary has to be written as @a{sv} {}. Bad text makes g_variant_parse return null
// without a message, as no error pointer is given, hence the assertions on the result in the
// tests.
GVariantPtr Parse(const char* text) {
    return TakeVariant(g_variant_parse(nullptr, text, nullptr, nullptr, nullptr));
}

struct SessionCase {
    const char* name;
    const char* results;
    std::optional<std::string> handle;
};

TEST(ShortcutPortalTerms, TheSessionHandleIsTakenAsAStringOrAnObjectPathAndNothingElse) {
    // The handle is accepted with variant type s or o and comes back as the same plain string. A
    // number under the right key, or a tuple in place of the dictionary, must give no value
    // instead of a failed type check inside GLib.
    const SessionCase cases[] = {
        {"a string", "{'session_handle': <'/org/freedesktop/portal/desktop/session/1_4/s'>}",
         "/org/freedesktop/portal/desktop/session/1_4/s"},
        {"an object path", "{'session_handle': <objectpath '/org/freedesktop/portal/desktop/session/1_4/s'>}",
         "/org/freedesktop/portal/desktop/session/1_4/s"},
        {"missing", "@a{sv} {}", std::nullopt},
        {"empty", "{'session_handle': <''>}", std::nullopt},
        {"of another type", "{'session_handle': <uint32 7>}", std::nullopt},
        {"not a dictionary", "('session_handle', '/a')", std::nullopt},
    };
    for (const SessionCase& c : cases) {
        GVariantPtr results = Parse(c.results);
        ASSERT_TRUE(results) << c.name;
        EXPECT_EQ(SessionHandleOf(results.get()), c.handle) << c.name;
    }
    // A null variant cannot be written in the table, since Parse results are asserted to be
    // non-null.
    EXPECT_EQ(SessionHandleOf(nullptr), std::nullopt);
}

struct BoundCase {
    const char* name;
    const char* results;
    // A set, so the order in which the desktop lists the shortcuts is not checked.
    std::set<std::string> ids;
};

TEST(ShortcutPortalTerms, BoundShortcutsAreTheIdsTheDesktopGaveBack) {
    // The entry must be an array of (id, details) pairs. Details may be empty, as with
    // 'hot-key-F11', but a plain array of strings gives no ids even though its text looks right.
    // An empty set thus stands both for nothing bound and for an answer of the wrong shape.
    const BoundCase cases[] = {
        {"both bound",
         "{'shortcuts': <[('hot-key-F10', {'description': <'d'>, 'trigger_description': <'F10'>}), "
         "('hot-key-F11', @a{sv} {})]>}",
         {"hot-key-F10", "hot-key-F11"}},
        {"none bound", "{'shortcuts': <@a(sa{sv}) []>}", {}},
        {"no shortcuts entry", "@a{sv} {}", {}},
        {"shortcuts of another type", "{'shortcuts': <['hot-key-F10']>}", {}},
        {"another key only", "{'other': <[('hot-key-F10', @a{sv} {})]>}", {}},
    };
    for (const BoundCase& c : cases) {
        GVariantPtr results = Parse(c.results);
        ASSERT_TRUE(results) << c.name;
        EXPECT_EQ(BoundShortcutIds(results.get()), c.ids) << c.name;
    }
}

} // namespace
} // namespace platform::x11
