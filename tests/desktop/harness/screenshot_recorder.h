#pragma once

#include "image.h"

#include "x_display.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <string>

namespace desktop {

// Keeps the last few screenshots a test took; if the test has failed by the time the recorder goes, they
// are saved with a fresh one under $YUNZHAN_SCREENSHOT_DIR/<suite>.<test>/ (or ./test-screenshots).
// Declare it after the session in a fixture, so it goes while the display is still there.
class ScreenshotRecorder {
public:
    using Grab = std::function<std::optional<Image>()>;
    explicit ScreenshotRecorder(::Display* display, size_t keep = 4);
    // Screenshots from a desktop's own service, where the X server does not show the whole screen.
    explicit ScreenshotRecorder(Grab grab, size_t keep = 4);
    ~ScreenshotRecorder();
    ScreenshotRecorder(const ScreenshotRecorder&) = delete;
    ScreenshotRecorder& operator=(const ScreenshotRecorder&) = delete;

    // Grabs the screen, keeps it under `label` and returns it (an empty optional if the grab failed).
    std::optional<Image> Take(const std::string& label);
    // Saves what is kept and a fresh grab now; returns the folder.
    std::filesystem::path SaveAll();
    std::filesystem::path Folder() const;

private:
    struct Shot {
        std::string label;
        Image image;
    };
    Grab grab;
    size_t keep;
    std::deque<Shot> shots;
    int taken = 0;
};

} // namespace desktop
