// Which of a page's new-window requests may reach the player's browser.
#include "platform/gtk/web/new_window_policy.h"

#include <gtest/gtest.h>

namespace platform::x11 {
namespace {

// A press seen by the program and the gesture the page reports are separate inputs, so the table
// can set one without the other.
struct Case {
    const char* address;
    bool pressed;
    bool userGesture;
    bool allowed;
};

TEST(NewWindowPolicyTest, OnlyWebAddressesThePlayerAskedForLeave) {
    const Case cases[] = {
        {"https://example.org/news", true, true, true},
        {"http://example.org/", true, true, true},
        {"HTTPS://EXAMPLE.ORG/", true, true, true},
        {"https://example.org/news", true, false, false},
        {"https://example.org/news", false, true, false},
        {"https://example.org/news", false, false, false},
        {"javascript:alert(1)", true, true, false},
        {"file:///etc/passwd", true, true, false},
        {"data:text/html,<b>x</b>", true, true, false},
        {"yunzhan-custom://open", true, true, false},
        {"ftp://example.org/", true, true, false},
        {"httpx://example.org/", true, true, false},
        {"https:", true, true, false},
        {"https://", true, true, false},
        {"about:blank", true, true, false},
        {"", true, true, false},
    };
    for (const Case& c : cases) {
        // A new policy for each row keeps a press left unspent by a refused row from helping the
        // next one.
        NewWindowPolicy policy;
        if (c.pressed)
            policy.PlayerPressed();
        EXPECT_EQ(policy.Allow(c.address, c.userGesture), c.allowed) << c.address;
    }
}

TEST(NewWindowPolicyTest, OnePressOpensAtMostOneWindowHoweverManyTheScriptAsksFor) {
    NewWindowPolicy policy;
    policy.PlayerPressed();
    int opened = 0;
    // The first request spends the press, so the other 49 are refused although each claims a
    // gesture.
    for (int i = 0; i < 50; ++i)
        opened += policy.Allow("https://example.org/" + std::to_string(i), true) ? 1 : 0;
    EXPECT_EQ(opened, 1);
    // A new press allows one more window.
    policy.PlayerPressed();
    EXPECT_TRUE(policy.Allow("https://example.org/again", true));
}

TEST(NewWindowPolicyTest, ARefusedRequestLeavesThePressForAnAddressThatMayGo) {
    NewWindowPolicy policy;
    policy.PlayerPressed();
    // The first refusal is due to the scheme and the second to the missing gesture. Neither spends
    // the press, so the third request passes, and the fourth finds nothing left.
    EXPECT_FALSE(policy.Allow("javascript:window.open('https://example.org/')", true));
    EXPECT_FALSE(policy.Allow("https://example.org/scripted", false));
    EXPECT_TRUE(policy.Allow("https://example.org/", true));
    EXPECT_FALSE(policy.Allow("https://example.org/second", true));
}

} // namespace
} // namespace platform::x11
