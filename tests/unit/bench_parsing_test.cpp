// The bench reads /proc files and the demo site's JSON lists; a misread shows up as a wrong figure.

#include "earlier_builds.h"
#include "metrics.h"
#include "probe_records.h"
#include "proc_stats.h"
#include "quiet_machine.h"
#include "report.h"

#include <gtest/gtest.h>

namespace {

using namespace bench;

TEST(BenchParsing, StatFieldsFollowTheLastParenthesisOfTheCommandName) {
    // A command name with spaces and parentheses, as WebKit's and chromium's processes can have.
    const char stat[] =
        "4242 (Web (Content) x) S 4200 4100 4100 0 -1 4194560 1234 0 5 0 700 55 3 4 20 0 12 0";
    // The name holds a closing parenthesis of its own after "Content". A parser that stopped at
    // that one would take "x)" for the state and "S" for the parent, with each later field one
    // place off.
    std::optional<StatFields> fields = ParseStat(stat);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->ppid, 4200);
    EXPECT_EQ(fields->pgrp, 4100);
    // 700 + 55 = 755. The 3 and 4 that follow are the children's times, and adding them would give
    // 762.
    EXPECT_EQ(fields->cpuTicks, 755) << "utime + stime, not the children's times";
    // A line that ends before the CPU times yields no result at all, while one that lacks just the
    // start time still yields the other fields.
    EXPECT_FALSE(ParseStat("4242 (cut short) S 1 2"));
    EXPECT_FALSE(fields->startTicks) << "the line ends before the start time";
    // The same line with three more numbers, of which the first, 98765, sits in the start time's
    // place.
    std::optional<StatFields> whole = ParseStat(
        "4242 (Web (Content) x) S 4200 4100 4100 0 -1 4194560 1234 0 5 0 700 55 3 4 20 0 12 0 98765 "
        "1000 200");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->startTicks, 98765);
}

TEST(BenchParsing, ProcessRolesFromTheKernelNameOrChromiumsTypeArgument) {
    using namespace std::string_literals;
    // The s suffix keeps a literal's full length. Converted from a plain char pointer, the string
    // would end at its first NUL and lose arguments such as --type=renderer.
    struct Case {
        const char* name;
        std::string commandLine; // arguments are separated by NULs, as the kernel gives them
        ProcessRole role;
    };
    // The literals are split after \0 because "\04" would be read as one octal escape. The kernel
    // cuts names to 15 characters, hence "WebKitWebProces". Chromium's arguments must be found
    // whether NULs or spaces part them, and bwrap stays Other although its command line names a
    // web process.
    const Case cases[] = {
        {"WebKitWebProces",
         "/usr/lib/webkit/WebKitWebProcess\0"
         "4\0"
         "14"s,
         ProcessRole::WebContent},
        {"WebKitNetworkPr", "/usr/lib/webkit/WebKitNetworkProcess", ProcessRole::Network},
        {"chromium", "/usr/lib/chromium/chromium\0--type=renderer\0--lang=en"s, ProcessRole::WebContent},
        {"chromium",
         "/usr/lib/chromium/chromium --type=utility --utility-sub-type=network.mojom.NetworkService",
         ProcessRole::Network},
        {"chromium", "/usr/lib/chromium/chromium --type=gpu-process", ProcessRole::Other},
        {"bwrap", "/usr/bin/bwrap --args 24 -- /usr/lib/webkit/WebKitWebProcess", ProcessRole::Other},
        {"xdg-dbus-proxy", "xdg-dbus-proxy --args=30", ProcessRole::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoleOf(c.name, c.commandLine), c.role) << c.name << " " << c.commandLine;
}

TEST(BenchParsing, FieldValueMatchesWholeNamesAtLineStarts) {
    const char status[] = "Name:\tfloor\nnonvoluntary_ctxt_switches:\t99\nvoluntary_ctxt_switches:\t7\n";
    // This name is also the tail of the nonvoluntary one, which comes first, so a plain substring
    // search would answer 99.
    EXPECT_EQ(FieldValue(status, "voluntary_ctxt_switches:"), 7);
    EXPECT_EQ(FieldValue(status, "nonvoluntary_ctxt_switches:"), 99);
    EXPECT_EQ(FieldValue("Rss:     2048 kB\nPss:     1536 kB\n", "Pss:"), 1536);
    // The colon belongs to the name, so "Pss_Anon:" is no match, and a missing field gives an
    // empty result rather than 0.
    EXPECT_FALSE(FieldValue("Pss_Anon: 5 kB\n", "Pss:"));
}

TEST(BenchParsing, ProbeListsReadIntoFieldsOrNotAtAll) {
    std::optional<std::vector<ProbeRecord>> list =
        ParseProbeList(R"([{"page":"/bench/canvas.html","n":2000,"fps":48.25,"time":1700000000123.5},)"
                       R"( {"page":"a\"b,}","body":false,"n":null}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(NumberField((*list)[0], "fps"), 48.25);
    // The half millisecond has to survive, which needs a double; a float or a 32-bit integer could
    // not hold this value.
    EXPECT_EQ(NumberField((*list)[0], "time"), 1700000000123.5);
    // Neither the escaped quote nor the ",}" inside the string may end the value or the record.
    EXPECT_EQ((*list)[1].at("page"), "a\"b,}");
    EXPECT_FALSE(NumberField((*list)[1], "n")) << "null is no number";
    EXPECT_FALSE(NumberField((*list)[1], "missing"));
    // An empty list is a successful read with no records, distinct from the failures below.
    EXPECT_EQ(ParseProbeList("[]")->size(), 0u);
    // One fault rejects the whole text, even where a complete record came before it, as in the
    // unclosed list and the one with text after it.
    for (const char* bad : {"", "[", R"([{"a":1})", R"([{"a":1}] x)", R"([{"a"}])", "(no response)"})
        EXPECT_FALSE(ParseProbeList(bad)) << bad;
}

TEST(BenchParsing, SummaryTakesTheMiddleOrTheMeanOfTheTwoMiddles) {
    EXPECT_FALSE(Summarize({}));
    // Given out of order on purpose: the middle by position is 1, the middle by size is 3.
    std::optional<Summary> odd = Summarize({5, 1, 3});
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->median, 3);
    EXPECT_EQ(odd->min, 1);
    EXPECT_EQ(odd->max, 5);
    // Sorted, the values are 1, 3, 4, 10, and the two middles give (3 + 4) / 2 = 3.5.
    EXPECT_EQ(Summarize({4, 1, 3, 10})->median, 3.5);
}

TEST(BenchParsing, LoadAverageIsTheFirstNumberOfLoadavg) {
    EXPECT_EQ(OneMinuteLoad("0.42 1.10 2.00 1/123 4567\n"), 0.42);
    EXPECT_EQ(OneMinuteLoad("12.50 1.10 2.00 1/123 4567"), 12.5);
    EXPECT_FALSE(OneMinuteLoad(""));
    // A number further along does not count when the text starts with something else.
    EXPECT_FALSE(OneMinuteLoad("busy 1.0"));
}

TEST(BenchParsing, EachRunTableListsEveryRunInOrderAndSkipsProgramsWithoutSamples) {
    Report report({{"floor (default)", {{Metric::Fps8000, {21.5, 22.25}}}, true, ""},
                   {"yunzhan", {{Metric::Fps8000, {18.0, 19.5}}}, true, ""},
                   {"surf", {}, false, "missing"}});
    const std::string table = report.MarkdownEachRun();
    EXPECT_EQ(table.find("surf"), std::string::npos) << table;
    EXPECT_EQ(table.find("floor (best)"), std::string::npos) << "a summary of medians has no runs: " << table;
    // The expected text is built with FormatValue, so this checks the order of the runs and the
    // separator, not how many decimals are shown.
    EXPECT_NE(table.find(FormatValue(21.5, Metric::Fps8000) + " / " + FormatValue(22.25, Metric::Fps8000)),
              std::string::npos)
        << table;
    EXPECT_NE(table.find(FormatValue(18.0, Metric::Fps8000) + " / " + FormatValue(19.5, Metric::Fps8000)),
              std::string::npos)
        << table;
}

TEST(BenchParsing, EarlierBuildsTakeTheirLabelsOrAreNumberedInOrder) {
    struct Case {
        const char* list;
        std::vector<std::pair<std::string, std::string>> builds; // label, binary
    };
    // In the third list the empty entry between the two colons is skipped, and the labelled build
    // uses up no number, so the next one is "before" and not "before 2". An equals sign with
    // nothing in front gives no label, and the entire entry stays the path.
    const Case cases[] = {
        {"/b/one/yunzhan", {{"before", "/b/one/yunzhan"}}},
        {"/b/one/yunzhan:/b/two/yunzhan", {{"before", "/b/one/yunzhan"}, {"before 2", "/b/two/yunzhan"}}},
        {"stop 23=/b/one/yunzhan::/b/two/yunzhan",
         {{"stop 23", "/b/one/yunzhan"}, {"before", "/b/two/yunzhan"}}},
        {"=/b/odd", {{"before", "=/b/odd"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const bench::EarlierBuild& build : bench::EarlierBuilds(c.list))
            got.emplace_back(build.label, build.binary.string());
        EXPECT_EQ(got, c.builds) << c.list;
    }
}

} // namespace
