// A platform of its own on a fresh headless display, for one test: made with the test, gone with it, every
// window the test left included.
#pragma once

#include "platform/headless/headless_display.h"
#include "platform/platform.h"

#include <memory>

namespace headlesstest {

struct HeadlessDesktop {
    platform::HeadlessDisplay* made = nullptr;
    platform::Platform platform{[this] {
        auto fresh = std::make_unique<platform::HeadlessDisplay>();
        made = fresh.get();
        return fresh;
    }};
    platform::HeadlessDisplay& display = *made;
};

} // namespace headlesstest
