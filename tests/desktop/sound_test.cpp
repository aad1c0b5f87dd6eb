// Sound on a real desktop with a sound server of the test's own: the game's music plays with no click, every
// format games ship plays in the game view, and no sound server is no failure.
#include "launcher_desktop.h"
#include "sound_server.h"

#include <algorithm>
#include <sstream>

namespace desktop {
namespace {

class SoundTest : public ::testing::Test, public LauncherDesktop {
protected:
    // The launcher plays to the test's server; with `running` false the server is started and stopped again,
    // so the launcher finds the place of a sound server with nobody there.
    void StartWithSoundServer(bool running) {
        std::string error;
        ASSERT_TRUE(sound.Start(error)) << error;
        if (!running)
            sound.Stop();
        launcherEnvironment.emplace_back("PULSE_SERVER", sound.Address());
        ASSERT_TRUE(Start(error)) << error;
    }
    void TearDown() override {
        Stop();
        sound.Stop();
    }

    // The streams that the launcher's web process plays and has not paused. Only the launcher knows this
    // server; a sandboxed web process tells it the process number it has inside its sandbox.
    std::vector<SoundStream> LaunchersPlayingStreams() {
        std::string error;
        std::optional<std::vector<SoundStream>> streams = sound.Streams(error);
        EXPECT_TRUE(streams) << error;
        if (!streams || !Launcher().IsRunning())
            return {};
        std::vector<SoundStream> playing;
        for (const SoundStream& stream : *streams)
            if (stream.binary == "WebKitWebProcess" && !stream.corked)
                playing.push_back(stream);
        return playing;
    }

    std::string Events() { return site->Get("/probe/events").body; }
    bool PageSaid(const std::string& event, const std::string& value) {
        return Events().find("\"event\":\"" + event + "\",\"value\":\"" + value + "\"") != std::string::npos;
    }

    SoundServer sound;
};

TEST_F(SoundTest, TheGameMusicPlaysAfterSignInWithNoClick) {
    StartWithSoundServer(true);
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    EXPECT_TRUE(WaitUntil([&] { return PageSaid("music", "playing"); }, 15s, "the page's music playing"))
        << Events();
    EXPECT_TRUE(WaitUntil([&] { return !LaunchersPlayingStreams().empty(); }, 15s,
                          "a stream of the launcher's web process on the sound server, not paused"));
    recorder->Take("game with music");
}

TEST_F(SoundTest, EachFormatGamesShipPlaysInTheGameView) {
    struct Case {
        const char* file;
        const char* shows; // "audio", or the video's size
    };
    const Case cases[] = {
        {"tone.wav", "audio"},  {"tone.mp3", "audio"},   {"tone.m4a", "audio"},   {"tone.ogg", "audio"},
        {"tone.opus", "audio"}, {"h264.mp4", "160x120"}, {"vp8.webm", "160x120"}, {"vp9.webm", "160x120"},
    };
    StartWithSoundServer(true);
    std::string names;
    for (const Case& c : cases)
        names += (names.empty() ? "" : ",") + std::string(c.file);
    Window game = 0;
    ASSERT_TRUE(OpenGameAt("/test/media.html?names=" + names, game));
    // Every file settles, one way or the other, before any is judged.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::all_of(std::begin(cases), std::end(cases), [&](const Case& c) {
                return Events().find(std::string("\"value\":\"") + c.file + " ") != std::string::npos;
            });
        },
        30s, "every file's report"))
        << Events();
    for (const Case& c : cases)
        EXPECT_TRUE(PageSaid("playing", std::string(c.file) + " " + c.shows)) << c.file << ": " << Events();
    // Each element plays a stream of its own.
    EXPECT_TRUE(WaitUntil([&] { return LaunchersPlayingStreams().size() >= std::size(cases); }, 10s,
                          "a stream on the sound server for every file"))
        << LaunchersPlayingStreams().size() << " streams";
    recorder->Take("every format playing");
}

// F10 hides the game and quiets it; shown again, the page has the sound it chose itself: what it muted stays
// muted.
TEST_F(SoundTest, TheBossKeyQuietsTheHiddenGameAndGivesThePageItsOwnMuteBack) {
    StartWithSoundServer(true);
    Window game = 0;
    ASSERT_TRUE(OpenGameAt("/test/media.html?names=tone.ogg,tone.wav&muted=tone.wav", game));
    const auto count = [&](bool muted) {
        std::vector<SoundStream> streams = LaunchersPlayingStreams();
        return std::count_if(streams.begin(), streams.end(),
                             [&](const SoundStream& s) { return s.muted == muted; });
    };
    const auto heardAndMuted = [&](long heard, long muted) {
        return WaitUntil([&] { return count(false) == heard && count(true) == muted; }, 15s,
                         "streams heard and muted");
    };
    ASSERT_TRUE(heardAndMuted(1, 1)) << count(false) << " heard, " << count(true) << " muted";

    input->KeyTap(XK_F10);
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "hidden by F10"));
    // The music runs on, silenced: a stream gone for a moment is not taken for quiet.
    EXPECT_TRUE(WaitUntil([&] { return count(false) == 0 && count(true) >= 1; }, 15s,
                          "the music running muted while hidden"))
        << count(false) << " heard, " << count(true) << " muted while hidden";
    recorder->Take("hidden and quiet");

    input->KeyTap(XK_F10);
    ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), game); }, 5s, "shown by F10"));
    EXPECT_TRUE(heardAndMuted(1, 1)) << count(false) << " heard, " << count(true) << " muted once shown";
}

TEST_F(SoundTest, WithNoSoundServerPagesLoadAndTheLauncherKeepsRunningAndSaysOneLineAtMost) {
    StartWithSoundServer(false);
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    // The page's script went past the music's start, whatever the engine answered.
    ASSERT_TRUE(WaitUntil([&] { return Events().find("\"event\":\"music\"") != std::string::npos; }, 15s,
                          "the game page's music settled"));
    EXPECT_TRUE(Launcher().IsRunning());
    EXPECT_EQ(GameWindow(Launcher().Pid()), std::optional<Window>(game));

    std::istringstream lines(Launcher().Stderr());
    int aboutSound = 0;
    std::string said;
    for (std::string line; std::getline(lines, line);) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        for (const char* word : {"pulse", "audio", "sound", "gst", "alsa"})
            if (lower.find(word) != std::string::npos) {
                ++aboutSound;
                said += line + "\n";
                break;
            }
    }
    EXPECT_LE(aboutSound, 1) << said;
}

} // namespace
} // namespace desktop
