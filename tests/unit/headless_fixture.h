// A fresh headless desktop for each test: its own display and platform, made with the test and gone with it,
// every window the test left included.
#pragma once

#include "platform/controls/controls.h"
#include "platform/model/message_loop.h"
#include "platform/model/window_system.h"
#include "platform/win32/module.h"
#include "unit/dialog_test_support.h"
#include "unit/headless_desktop.h"
#include "unit/loop_test_support.h"

#include <gtest/gtest.h>

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { dialogtest::FailOnMissedDialogs(display); }
    void TearDown() override {
        dialogtest::ExpectNoDialogLeftUnanswered(display);
        platform::DispatchPending();
    }

    // Runs what the loop has ready now, and a paint pass.
    static void Settle() {
        platform::DispatchPending();
        platform::Windows().PaintPending();
    }

    headlesstest::HeadlessDesktop desktop;
    platform::HeadlessDisplay& display = desktop.display;
};
