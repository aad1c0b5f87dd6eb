// Dialogs in tests on the headless display: a dialog that never comes fails the test with a message.
#pragma once

#include "platform/headless/headless_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialogtest {

// A dialog answer that misses its dialog fails the running test.
inline void FailOnMissedDialogs(platform::HeadlessDisplay& display) {
    display.dialogMissed = [](const std::string& why) { ADD_FAILURE() << why; };
}

// An answer still waiting when the test ends fails it: the dialog it was for never showed.
inline void ExpectNoDialogLeftUnanswered(platform::HeadlessDisplay& display) {
    const std::vector<int> waiting = display.DropDialogAnswers();
    for (int templateNumber : waiting)
        ADD_FAILURE() << "no dialog from template " << templateNumber << " showed before the test ended";
}

} // namespace dialogtest
