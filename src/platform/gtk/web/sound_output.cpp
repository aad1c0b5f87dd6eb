#include "platform/gtk/web/sound_output.h"

#include <cstdlib>
#include <filesystem>

namespace platform::x11 {

namespace {

// A card shows as device nodes under /dev/snd ("controlC0", "pcmC0D0p"); the folder alone (a sequencer, a
// timer) plays nothing.
bool SoundCardPresent() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error))
        if (entry.path().filename().string().starts_with("pcm"))
            return true;
    return false;
}

} // namespace

std::optional<std::string> SinkRanksWithoutSoundCard(bool soundCardPresent, const char* playersRanks) {
    if (soundCardPresent || (playersRanks && *playersRanks))
        return std::nullopt;
    return "alsasink:NONE,openalsink:NONE";
}

void LeaveOutSoundCardOutputsWhereThereIsNone() {
    if (const auto ranks =
            SinkRanksWithoutSoundCard(SoundCardPresent(), std::getenv("GST_PLUGIN_FEATURE_RANK")))
        setenv("GST_PLUGIN_FEATURE_RANK", ranks->c_str(), 1);
}

} // namespace platform::x11
