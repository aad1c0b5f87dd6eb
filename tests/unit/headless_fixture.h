// A fresh headless desktop for each test: the display, the built-in classes, and no windows left behind.
#pragma once

#include "platform/controls/controls.h"
#include "platform/headless/headless_display.h"
#include "platform/message_loop.h"
#include "platform/module.h"
#include "platform/window_system.h"
#include "unit/dialog_test_support.h"
#include "unit/loop_test_support.h"

#include <gtest/gtest.h>

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetQuit();
        platform::Windows().SetDisplay(&display);
        platform::RegisterBuiltInClasses();
        dialogtest::FailOnMissedDialogs(display);
    }
    void TearDown() override {
        dialogtest::ExpectNoDialogLeftUnanswered(display);
        for (HWND window : platform::Windows().TopLevels())
            platform::Windows().Destroy(window);
        platform::DispatchPending();
        platform::RestoreResources();
        platform::ResetQuit();
        platform::Windows().SetDisplay(nullptr);
    }

    // Runs what the loop has ready now, and a paint pass.
    static void Settle() {
        platform::DispatchPending();
        platform::Windows().PaintPending();
    }

    platform::HeadlessDisplay display;
};
