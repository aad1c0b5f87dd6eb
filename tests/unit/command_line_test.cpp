#include <gtest/gtest.h>

#include "app/command_line.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<std::string> arguments;
    std::optional<int> status;
    std::string out;
    std::string err;
};

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, AnswersAsTheCaseSays) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(app::AnswerCommandLine(GetParam().arguments, out, err), GetParam().status);
    EXPECT_EQ(out.str(), GetParam().out);
    EXPECT_EQ(err.str(), GetParam().err);
}

const std::string help = app::HelpText();
const std::string version = app::VersionText();

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTest,
                         ::testing::Values(Case{{}, std::nullopt, "", ""}, Case{{"--help"}, 0, help, ""},
                                           Case{{"-h"}, 0, help, ""}, Case{{"--version"}, 0, version, ""},
                                           Case{{"--version", "--help"}, 0, help, ""},
                                           Case{{"--bogus"}, 2, "", help},
                                           Case{{"--help", "--bogus"}, 2, "", help}, Case{{""}, 2, "", help},
                                           Case{{"--display=:1"}, 2, "", help},
                                           Case{{"--version=2"}, 2, "", help},
                                           Case{{"http://example.com/"}, 2, "", help}));

TEST(CommandLineTextTest, VersionIsTheProjectsVersion) {
    EXPECT_EQ(app::VersionText(), std::string("yunzhan ") + YUNZHAN_VERSION + "\n");
}

TEST(CommandLineTextTest, HelpIsOneParagraphNamingBothOptions) {
    // A usage line and one paragraph: two lines, each ended.
    EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 2);
    EXPECT_EQ(help.back(), '\n');
    EXPECT_NE(help.find("--help"), std::string::npos);
    EXPECT_NE(help.find("--version"), std::string::npos);
}

} // namespace
