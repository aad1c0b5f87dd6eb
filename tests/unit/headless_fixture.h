// A fresh headless desktop for each test: the display, the built-in classes, and no windows left behind.
#pragma once

#include "platform/controls/controls.h"
#include "platform/headless/headless_display.h"
#include "platform/message_loop.h"
#include "platform/module.h"
#include "platform/window_system.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <chrono>
#include <functional>

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetQuit();
        platform::Windows().SetDisplay(&display);
        platform::RegisterBuiltInClasses();
    }
    void TearDown() override {
        for (HWND window : platform::Windows().TopLevels())
            platform::Windows().Destroy(window);
        platform::DispatchPending();
        platform::RestoreResources();
        platform::ResetQuit();
        platform::Windows().SetDisplay(nullptr);
    }

    // Runs the loop until the condition holds; false when the deadline passes first.
    static bool PumpUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds deadline = std::chrono::milliseconds(3000)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            g_main_context_iteration(nullptr, FALSE);
            if (!g_main_context_pending(nullptr))
                g_usleep(1000);
        }
        return true;
    }

    // Runs what the loop has ready now, and a paint pass.
    static void Settle() {
        platform::DispatchPending();
        platform::Windows().PaintPending();
    }

    platform::HeadlessDisplay display;
};
