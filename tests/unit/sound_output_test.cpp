// The media framework's card outputs are left out only where no card exists, and never against the player.
#include "platform/gtk/web/sound_output.h"

#include <gtest/gtest.h>

namespace {

using platform::x11::SinkRanksWithoutSoundCard;

TEST(SoundOutputTest, CardOutputsAreLeftOutOnlyWithoutACardAndWithoutThePlayersOwnRanks) {
    struct Case {
        bool card;
        const char* players;
        bool leftOut;
    };
    // Either a card or ranks set by the player is enough to stop the change: "pulsesink:NONE"
    // blocks it without a card, although it says nothing about alsasink.
    const Case cases[] = {
        {false, nullptr, true},        {false, "", true},
        {true, nullptr, false},        {false, "pulsesink:NONE", false},
        {true, "alsasink:MAX", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card ? "card" : "no card") + ", " + (c.players ? c.players : "(unset)"));
        const auto ranks = SinkRanksWithoutSoundCard(c.card, c.players);
        ASSERT_EQ(ranks.has_value(), c.leftOut);
        if (ranks) {
            // GStreamer passes over an element ranked NONE when it picks an output by itself. As
            // pulsesink is not mentioned, it keeps its usual rank.
            EXPECT_NE(ranks->find("alsasink:NONE"), std::string::npos);
            EXPECT_EQ(ranks->find("pulsesink"), std::string::npos) << "a sound server is still used";
        }
    }
}

} // namespace
