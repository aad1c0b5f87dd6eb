/*
 * Checks how the program answers its command line: the status to exit with, if any, and the text
 * on each of the two streams. Table rows go through one parameterised test, and two further tests
 * look at the texts themselves.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Case {
    std::string name;
    std::vector<std::string> arguments;
    // Without a value, the command line asks for no answer and nothing is printed.
    std::optional<int> status;
    std::string out;
    std::string err;
};

// Test names stay short: a case prints as its name.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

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

// An argument that is not known wins over everything else, even beside --help: status 2, with the
// help on the error stream. Matching is exact, so "--version=2" and an empty argument are unknown
// too.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(Case{"None", {}, std::nullopt, "", ""}, Case{"Help", {"--help"}, 0, help, ""},
                      Case{"ShortHelp", {"-h"}, 0, help, ""}, Case{"Version", {"--version"}, 0, version, ""},
                      Case{"HelpWinsOverVersion", {"--version", "--help"}, 0, help, ""},
                      Case{"Unknown", {"--bogus"}, 2, "", help},
                      Case{"UnknownBesideHelp", {"--help", "--bogus"}, 2, "", help},
                      Case{"Empty", {""}, 2, "", help}, Case{"GtkOption", {"--display=:1"}, 2, "", help},
                      Case{"VersionWithValue", {"--version=2"}, 2, "", help},
                      Case{"Address", {"http://example.com/"}, 2, "", help}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST(CommandLineTextTest, VersionIsTheProjectsVersion) {
    EXPECT_EQ(app::VersionText(), std::string("yunzhan ") + YUNZHAN_VERSION + "\n");
}

TEST(CommandLineTextTest, HelpIsOneParagraphNamingBothOptions) {
    // A usage line and one paragraph: two lines, each ended.
    EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 2);
    // With two line ends in all and one of them last, the text is exactly two ended lines.
    EXPECT_EQ(help.back(), '\n');
    EXPECT_NE(help.find("--help"), std::string::npos);
    EXPECT_NE(help.find("--version"), std::string::npos);
}

} // namespace
