/*
 * Keeps a short queue of numbered screenshots and writes them as PNG files when asked, or on
 * destruction if the running test has failed. The images come from a replaceable grab function, so
 * the same code serves an X display and other sources.
 */
#include "screenshot_recorder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace desktop {
namespace {

// Every byte outside the plain set becomes an underscore, slashes included, so a label cannot name
// another folder: "menu/open now" becomes "menu_open_now".
std::string SafeFileName(std::string text) {
    for (char& character : text) {
        bool plain = std::isalnum(static_cast<unsigned char>(character)) || character == '.' ||
                     character == '-' || character == '_';
        if (!plain) {
            character = '_';
        }
    }
    return text;
}

} // namespace

// A null display becomes an empty grab function, with which Take returns nothing and the
// destructor saves nothing.
ScreenshotRecorder::ScreenshotRecorder(::Display* display, size_t kept)
    : ScreenshotRecorder(display ? Grab([display] { return GrabScreen(display); }) : Grab(), kept) {}

ScreenshotRecorder::ScreenshotRecorder(Grab screenGrab, size_t kept)
    : grab(std::move(screenGrab)), keep(kept) {}

ScreenshotRecorder::~ScreenshotRecorder() {
    if (grab && ::testing::Test::HasFailure()) {
        std::filesystem::path folder = SaveAll();
        std::fprintf(stderr, "screenshots saved in %s\n", folder.c_str());
    }
}

std::optional<Image> ScreenshotRecorder::Take(const std::string& label) {
    std::optional<Image> image = grab ? grab() : std::nullopt;
    if (!image) {
        return std::nullopt;
    }
    char number[16];
    // The count goes on when old shots are dropped, so file names keep the order taken and a
    // repeated label does not overwrite: the third shot "menu" is "03-menu".
    std::snprintf(number, sizeof number, "%02d-", ++taken);
    shots.push_back({number + SafeFileName(label), *image});
    while (shots.size() > keep) {
        shots.pop_front();
    }
    return image;
}

std::filesystem::path ScreenshotRecorder::Folder() const {
    const char* base = std::getenv("YUNZHAN_SCREENSHOT_DIR");
    std::filesystem::path root = base != nullptr && *base != '\0' ? base : "test-screenshots";
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "no-test";
    return root / SafeFileName(name);
}

std::filesystem::path ScreenshotRecorder::SaveAll() {
    std::filesystem::path folder = Folder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (const Shot& shot : shots) {
        shot.image.SavePng(folder / (shot.label + ".png"));
    }
    // This grab bypasses the queue, so it pushes out no earlier shot.
    if (auto now = grab ? grab() : std::nullopt) {
        now->SavePng(folder / "final.png");
    }
    return folder;
}

} // namespace desktop
