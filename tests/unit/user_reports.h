// What the user and the window manager do, reported to the running platform as a display would report it.
#pragma once

#include "platform/platform.h"

namespace usertest {

inline platform::DisplayReports& User() {
    return platform::Platform::Current().reports;
}

} // namespace usertest
