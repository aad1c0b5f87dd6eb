// Whether the web engine's sandbox can start: bubblewrap itself is run, so a broken or missing one is found.
#include "platform/gtk/web/sandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(SandboxTest, OnlyABubblewrapThatRunsAProgramInItsNamespacesCounts) {
    struct Case {
        const char* name;
        std::string program;
        bool starts;
    };
    const Case cases[] = {
        {"the installed bubblewrap", platform::x11::bubblewrapProgram, true},
        {"no such program", "/nonexistent/bwrap", false},
        {"a program that refuses", "/bin/false", false},
        {"a folder", "/usr/bin", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::x11::SandboxCanStart(c.program), c.starts) << c.name;
}

} // namespace
