/*
 * Checks what the user is told when a page fails to load: first how an error's domain and code
 * become a LoadFailure, then the HTML made from that failure, an address and an optional number of
 * seconds to the next try. Some tests search the HTML as a string, while the count-down tests cut
 * out its script and run it in JavaScriptCore through CountDownLines, so they need neither a
 * browser nor a real clock. ErrorPageHtml is used in two forms, one taking the words from the
 * test, which can then plant hostile ones, and one using the program's own.
 */
#include <gtest/gtest.h>

#include "platform/gtk/web/error_page.h"
#include "platform/support/glib_ptr.h"

#include <gio/gio.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using platform::AdoptGObject;
using platform::GCharPtr;
using platform::x11::ClassifyLoadError;
using platform::x11::ErrorPageHtml;
using platform::x11::ErrorPageText;
using platform::x11::LoadFailure;
using platform::x11::ProgramErrorPageText;

// Two tests loop over this list and one compares its size with the number of different pages.
// Nothing ties it to the enum, so a new LoadFailure is covered only once it is added here by hand.
const LoadFailure everyFailure[] = {
    LoadFailure::Refused,   LoadFailure::Reset,     LoadFailure::NotResolved,  LoadFailure::TimedOut,
    LoadFailure::Untrusted, LoadFailure::NoNetwork, LoadFailure::ProcessEnded, LoadFailure::Other};

// Reads the global `line` that CountDownLines declares, so it works only in a context prepared
// there. The string from jsc_value_to_string belongs to the caller: GCharPtr frees it after the
// return value has been copied.
std::string ShownText(JSCContext* context) {
    auto value = AdoptGObject(jsc_context_evaluate(context, "line.textContent", -1));
    const GCharPtr text(jsc_value_to_string(value.get()));
    return text.get();
}

// Runs the page's count-down with a stand-in document and timer: the line's text at first and after each
// second, until the count-down stops or `seconds` have gone.
std::vector<std::string> CountDownLines(const std::string& page, int seconds) {
    // Takes the first script element of the page. Searching for the first closing tag matters too:
    // words that carried a raw "</script>" into the script would cut it short here, just as they
    // would in a browser.
    const std::size_t start = page.find("<script>");
    const std::size_t end = page.find("</script>");
    // A page without a script gives an empty list, which cannot equal the expected lines of a
    // count-down.
    if (start == std::string::npos || end == std::string::npos)
        return {};
    // 8 is the length of "<script>". With the opening tag at 100 and the closing tag at 150, the
    // script is the 42 characters from 108.
    const std::string script = page.substr(start + 8, end - start - 8);
    // One engine for the whole program, never freed: freeing it runs the library's shared_ptr release through
    // the test program's sanitised copy, which cannot read the library's type information and stops the run.
    static JSCVirtualMachine* const engine = jsc_virtual_machine_new();
    // The engine is shared but the context is new for each call, so no variable or pending timer
    // of an earlier page is seen by the next.
    auto context = AdoptGObject(jsc_context_new_with_virtual_machine(engine));
    auto ran = AdoptGObject(jsc_context_evaluate(
        context.get(),
        "var line = { textContent: '' }, tick = null;"
        " var document = { getElementById: function (id) { return id === 'countdown' ? line : null; } };"
        " function setInterval(f) { tick = f; return 1; } function clearInterval() { tick = null; }",
        -1));
    ran = AdoptGObject(jsc_context_evaluate(context.get(), script.c_str(), gssize(script.size())));
    // A script that fails to parse or throws leaves its exception on the context, so it has to be
    // asked for here. Otherwise a broken script would look like one that shows an empty line.
    if (JSCException* exception = jsc_context_get_exception(context.get())) {
        ADD_FAILURE() << jsc_exception_get_message(exception) << "\n" << script;
        return {};
    }
    // The first line is read before any tick, so the script itself must fill it in at once and not
    // leave it blank for a second.
    std::vector<std::string> lines{ShownText(context.get())};
    for (int second = 0; second < seconds; ++second) {
        // Asked before each tick, since calling a cleared timer would throw. A count from 2 with a
        // limit of 5 gives "2", "1" and the retrying words, then stops at three lines; one that
        // never cleared its timer would give six.
        auto ticking = AdoptGObject(jsc_context_evaluate(context.get(), "tick !== null", -1));
        if (!jsc_value_to_boolean(ticking.get()))
            break;
        ran = AdoptGObject(jsc_context_evaluate(context.get(), "tick()", -1));
        lines.push_back(ShownText(context.get()));
    }
    return lines;
}

// The domain and the code are needed together, because code numbers are unique only within their
// domain.
struct ErrorCase {
    const char* name;
    GQuark domain;
    int code;
    std::optional<LoadFailure> failure; // none: the launcher stopped the load itself
};

TEST(ErrorPageTest, ClassifiesWhatFailedAndKnowsTheLaunchersOwnStops) {
    // Similar names differ by domain: a cancel from WebKit's network domain is the launcher's own
    // stop and gives no failure, while G_IO_ERROR_CANCELLED counts as a time-out. The two TLS
    // errors for a connection that broke or did not speak TLS are resets, not trust problems.
    const ErrorCase cases[] = {
        {"cancelled by the launcher", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, std::nullopt},
        {"ignored by the game catch", WEBKIT_POLICY_ERROR,
         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, std::nullopt},
        {"taken by a plug-in", WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, std::nullopt},
        {"a download's error", WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK, std::nullopt},
        {"the engine's network failure", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED,
         LoadFailure::Other},
        {"refused", G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, LoadFailure::Refused},
        {"reset", G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, LoadFailure::Reset},
        {"hung up in the handshake", G_TLS_ERROR, G_TLS_ERROR_EOF, LoadFailure::Reset},
        {"timed out", G_IO_ERROR, G_IO_ERROR_TIMED_OUT, LoadFailure::TimedOut},
        {"given up by the network process", G_IO_ERROR, G_IO_ERROR_CANCELLED, LoadFailure::TimedOut},
        {"no route", G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, LoadFailure::NoNetwork},
        {"unknown name", G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, LoadFailure::NotResolved},
        {"bad certificate", G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, LoadFailure::Untrusted},
        {"reset in the handshake", G_TLS_ERROR, G_TLS_ERROR_NOT_TLS, LoadFailure::Reset},
        {"a client certificate asked for", G_TLS_ERROR, G_TLS_ERROR_CERTIFICATE_REQUIRED,
         LoadFailure::Untrusted},
    };
    for (const ErrorCase& c : cases) {
        // The same message is used for all cases, so the result can come only from the domain and
        // the code.
        GError* error = g_error_new_literal(c.domain, c.code, "message");
        EXPECT_EQ(ClassifyLoadError(error), c.failure) << c.name;
        g_error_free(error);
    }
}

TEST(ErrorPageTest, EachFailureSaysSomethingOfItsOwn) {
    // A set keeps equal pages once. The address and the seconds are the same for all, so reaching
    // the full count means that no two failures share their wording.
    std::set<std::string> pages;
    for (LoadFailure failure : everyFailure)
        pages.insert(ErrorPageHtml(failure, "https://localhost:8443/hsr/index.php", 2));
    EXPECT_EQ(pages.size(), std::size(everyFailure));
}

TEST(ErrorPageTest, TheProgramsResourcesGiveEveryWordAndTheStyle) {
    const ErrorPageText text = ProgramErrorPageText();
    // These point into `text`, which therefore has to outlive the loop. The label beside each
    // pointer names the missing word when a check fails.
    const std::pair<const char*, const std::string*> words[] = {
        {"language", &text.language}, {"title", &text.title},          {"heading", &text.heading},
        {"retry", &text.retry},       {"count-down", &text.countDown}, {"retrying", &text.retrying},
        {"style", &text.style}};
    for (const auto& [name, word] : words)
        EXPECT_FALSE(word->empty()) << name;
    // "%1" marks where the seconds go. Without it the line would never show a number.
    EXPECT_NE(text.countDown.find("%1"), std::string::npos) << text.countDown;
    for (LoadFailure failure : everyFailure) {
        const auto sentence = text.sentences.find(failure);
        EXPECT_TRUE(sentence != text.sentences.end() && !sentence->second.empty()) << int(failure);
    }
    const std::string page = ErrorPageHtml(LoadFailure::Reset, "https://localhost/", 2);
    // The style goes in exactly as it stands, unlike the words, which are escaped.
    EXPECT_NE(page.find("<style>\n" + text.style + "</style>"), std::string::npos) << page;
}

TEST(ErrorPageTest, TheAddressIsShownAsTextAndNeverRunsAsMarkup) {
    // The quote would close an attribute and the bracket its tag, after which the script and the
    // second link would become live markup.
    const std::string hostile = "https://localhost/\"><script>alert(1)</script><a href='x";
    const std::string page = ErrorPageHtml(LoadFailure::Refused, hostile, std::nullopt);
    EXPECT_EQ(page.find("<script>alert"), std::string::npos) << page;
    EXPECT_EQ(page.find("href='x"), std::string::npos) << page;
    EXPECT_NE(page.find("/&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << page;
}

TEST(ErrorPageTest, OnlyAWebAddressBecomesTheRetryLink) {
    EXPECT_NE(ErrorPageHtml(LoadFailure::Reset, "https://localhost:8443/hsr/index.php", 2)
                  .find("href=\"https://localhost:8443/hsr/index.php\""),
              std::string::npos);
    // Looks for any href at all, so the address may not turn up as a link in some altered form
    // either.
    EXPECT_EQ(ErrorPageHtml(LoadFailure::Other, "javascript:alert(1)", 2).find("href="), std::string::npos);
    EXPECT_EQ(ErrorPageHtml(LoadFailure::Other, "file:///etc/passwd", 2).find("href="), std::string::npos);
}

TEST(ErrorPageTest, TheWordsAreShownAsTextAndNeverRunAsMarkup) {
    // Holds the five characters with a meaning in HTML: two angle brackets, both quotes and the
    // ampersand.
    const std::string marked = "<b>\"&'";
    ErrorPageText text{.language = marked,
                       .title = marked,
                       .heading = marked,
                       .retry = marked,
                       .countDown = "%1",
                       .retrying = "",
                       .sentences = {{LoadFailure::Refused, marked}},
                       .style = ""};
    // With no next try there is no count-down script, so the marked words are counted in the
    // markup alone.
    const std::string page = ErrorPageHtml(text, LoadFailure::Refused, "https://localhost/", std::nullopt);
    EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
    std::size_t shown = 0;
    // The pattern stops after the ampersand because an apostrophe can be escaped in more than one
    // way. Searching on from one past the last hit finds the next copy.
    for (std::size_t at = page.find("&lt;b&gt;&quot;&amp;"); at != std::string::npos;
         at = page.find("&lt;b&gt;&quot;&amp;", at + 1))
        ++shown;
    EXPECT_EQ(shown, 5u) << "language, title, heading, sentence and button: " << page;
}

TEST(ErrorPageTest, TheCountDownSaysTheSecondsLeftInTheWordsGivenThenThatItIsTrying) {
    struct Case {
        const char* name;
        std::string countDown;
        std::string retrying;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"the number first", "%1 s", "now", {"2 s", "1 s", "now"}},
        {"the number inside", "in %1 s", "now", {"in 2 s", "in 1 s", "now"}},
        {"the number last", "wait %1", "now", {"wait 2", "wait 1", "now"}},
        {"no number", "soon", "now", {"soon", "soon", "now"}},
        {"words that would end the script or its strings",
         "'\"</script><b>\\%1\n",
         "<!--'",
         {"'\"</script><b>\\2\n", "'\"</script><b>\\1\n", "<!--'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorPageText text = ProgramErrorPageText();
        text.countDown = c.countDown;
        text.retrying = c.retrying;
        // The limit of 5 exceeds the 2 seconds counted, so the lines also prove that the timer
        // stops by itself. In the hostile case the words must come back unchanged after passing
        // through the script's string literals.
        EXPECT_EQ(CountDownLines(ErrorPageHtml(text, LoadFailure::Refused, "https://localhost/", 2), 5),
                  c.lines);
    }
    EXPECT_EQ(CountDownLines(ErrorPageHtml(LoadFailure::TimedOut, "https://localhost/", 2), 5),
              (std::vector<std::string>{"2 秒后自动重试", "1 秒后自动重试", "正在重试…"}));
}

TEST(ErrorPageTest, TheCountDownStartsAtTheNextTryAndIsAbsentWithoutOne) {
    const std::string counting = ErrorPageHtml(LoadFailure::Refused, "https://localhost/", 16);
    // Tied to the script's own text: renaming its variable `left` means changing this line as
    // well.
    EXPECT_NE(counting.find("var left = 16;"), std::string::npos) << counting;
    EXPECT_NE(counting.find("秒后自动重试"), std::string::npos);
    const std::string still = ErrorPageHtml(LoadFailure::Untrusted, "https://localhost/", std::nullopt);
    EXPECT_EQ(still.find("<script"), std::string::npos) << still;
    EXPECT_NE(still.find("重试"), std::string::npos);
}

} // namespace
