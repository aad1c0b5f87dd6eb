// A journey test: each test gets its own demo site, desktop and launcher, ended afterwards.
#pragma once

#include "launcher_desktop.h"

namespace desktop {

class LauncherTest : public ::testing::Test, public LauncherDesktop {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(Start(error)) << error;
    }
    // The recorder saves its screenshots when the test failed.
    void TearDown() override { Stop(); }
};

} // namespace desktop
