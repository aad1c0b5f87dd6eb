// Loads pages in a real WebKit view with the launcher's web-process extension and reads window.external from
// their scripts. Needs an X display; skipped without one.

#include "platform/support/glib_ptr.h"
#include "protocol/external_messages.h"

#include "harness.h"
#include "unit/loop_test_support.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using looptest::RunLoopUntil;

// Limits each wait on its own, whether for a page load, a script's result or the arrival of
// reports, so a page that hangs fails its test instead of stopping the run.
constexpr std::chrono::seconds deadline{20};

// An iframe that reads window.external from its own script and hands the results to its parent.
constexpr char pageWithFrame[] = R"(<!doctype html><html><body>
<script>
  window.pageRead = window.external.xxyyzz;
  window.pageUpper = typeof window.external.XXyyzz;
</script>
<iframe srcdoc="<script>
  parent.frameRead = window.external.xxyyzz;
  parent.frameUpper = typeof window.external.XXyyzz;
  parent.frameDone = true;
</script>"></iframe>
</body></html>)";

// Without a display of the caller's, the tests bring their own virtual one.
class OwnDisplay : public testing::Environment {
public:
    // Runs once, before the first test. A DISPLAY already set is used as it is; otherwise a
    // virtual session is started and its name exported, which has to happen before the fixture
    // calls gtk_init_check. If no session starts, DISPLAY stays unset and the tests are skipped.
    void SetUp() override {
        if (std::getenv("DISPLAY"))
            return;
        std::string error;
        session =
            desktop::XSession::Start({.windowManager = false, .compositor = false, .tray = false}, error);
        if (session)
            setenv("DISPLAY", session->Display().c_str(), 1);
    }
    void TearDown() override { session.reset(); }

private:
    std::optional<desktop::XSession> session;
};

// Registering from a static initialiser puts the environment in place before the tests run.
// googletest takes ownership of the object, so it must not be deleted here.
const testing::Environment* const ownDisplay = testing::AddGlobalTestEnvironment(new OwnDisplay);

// Gives each test a new ephemeral context and a view in an offscreen window. Script results come
// back through Evaluate and CallAsync, the extension's reports through OnUserMessage. The
// callbacks arrive only while RunLoopUntil turns the main loop, so the members they write need no
// lock.
class WebExtension : public testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves out the test body but not TearDown, so window can still be null
        // there. GTK is initialised only once a display name is known.
        if (!std::getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr))
            GTEST_SKIP() << "needs an X display";
        context.reset(webkit_web_context_new_ephemeral());
        // WebKit needs the directory before the context loads anything, so it is set ahead of the
        // view.
        webkit_web_context_set_web_extensions_directory(context.get(), YUNZHAN_WEBEXT_DIR);
        window = gtk_offscreen_window_new();
        view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context.get()));
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);
        // Both handlers are connected before any load, so no report or load event is missed. They
        // hold a bare pointer to the fixture, which outlives the window that TearDown destroys.
        g_signal_connect(view, "user-message-received", G_CALLBACK(OnUserMessage), this);
        g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    }

    void TearDown() override {
        if (window)
            gtk_widget_destroy(window);
    }

    void LoadAndWait(const char* html) {
        // An earlier load leaves the flag true, and the wait would then end at once on the old
        // page's result.
        loadFinished = false;
        // The HTML comes from memory; the address only serves as the page's base URL and is not
        // fetched.
        webkit_web_view_load_html(view, html, "https://page.test/");
        ASSERT_TRUE(RunLoopUntil([this] { return loadFinished; }, deadline))
            << "the page did not finish loading";
    }

    // The script's completion value as a string (JSON for objects), or nullopt if it threw or timed out.
    std::optional<std::string> Evaluate(const char* script) {
        // The call only starts the script. OnEvaluated fills the result later, while
        // AwaitEvaluation runs the loop.
        EvaluationResult result;
        webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, OnEvaluated,
                                            &result);
        return AwaitEvaluation(result, script);
    }

    // Like Evaluate, for a function body whose returned promise is awaited.
    std::optional<std::string> CallAsync(const char* body) {
        // The body runs as an async function: it may use await, and its value has to be returned
        // explicitly. OnCalled comes only when the promise settles, so a body that polls with
        // timers holds the wait open.
        EvaluationResult result;
        webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr, nullptr,
                                                       OnCalled, &result);
        return AwaitEvaluation(result, body);
    }

    std::size_t ReadsReported() const { return reads; }

    platform::GObjectPtr<WebKitWebContext> context;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool loadFinished = false;
    // Counts only messages named getExternalMessageName. googletest builds a new fixture per test,
    // so it starts at 0 each time.
    std::size_t reads = 0;
    std::vector<std::string> otherMessages;

private:
    // After a failure done is true and text stays empty, so a failed script differs from one whose
    // result is an empty string.
    struct EvaluationResult {
        bool done = false;
        std::optional<std::string> text;
    };

    static void TakeResult(EvaluationResult* out, JSCValue* value, GError* error) {
        if (value) {
            // The finish functions hand over a reference to the value; the holder releases it on
            // leaving the branch.
            const auto held = platform::AdoptGObject(value);
            // Arrays count as objects and become JSON on one line, such as ["Wibble","undefined"];
            // the number 1 becomes "1" and true becomes "true".
            const platform::GCharPtr text(jsc_value_is_object(value) ? jsc_value_to_json(value, 0)
                                                                     : jsc_value_to_string(value));
            out->text = text ? text.get() : "";
        } else {
            ADD_FAILURE() << "script failed: " << (error ? error->message : "?");
            g_clear_error(&error);
        }
        // Set on both paths, so a script that throws ends the wait at once instead of running into
        // the deadline.
        out->done = true;
    }

    static void OnEvaluated(GObject* source, GAsyncResult* asyncResult, gpointer data) {
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), asyncResult, &error);
        TakeResult(static_cast<EvaluationResult*>(data), value, error);
    }

    static void OnCalled(GObject* source, GAsyncResult* asyncResult, gpointer data) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                                asyncResult, &error);
        TakeResult(static_cast<EvaluationResult*>(data), value, error);
    }

    static std::optional<std::string> AwaitEvaluation(EvaluationResult& result, const char* script) {
        if (!RunLoopUntil([&result] { return result.done; }, deadline))
            ADD_FAILURE() << "script did not finish: " << script;
        return result.text;
    }

    static gboolean OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
        auto* self = static_cast<WebExtension*>(data);
        // TRUE marks a message as handled. One with another name is noted, so a test can insist
        // there were none, and left to WebKit's default handling.
        if (std::strcmp(webkit_user_message_get_name(message), getExternalMessageName) != 0) {
            self->otherMessages.emplace_back(webkit_user_message_get_name(message));
            return FALSE;
        }
        ++self->reads;
        return TRUE;
    }

    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        // The signal also comes for earlier stages of a load; only the last one lets LoadAndWait
        // go on.
        if (event == WEBKIT_LOAD_FINISHED)
            static_cast<WebExtension*>(data)->loadFinished = true;
    }
};

TEST_F(WebExtension, PageAndFrameReadWibbleAndUpperCaseIsUndefined) {
    LoadAndWait(pageWithFrame);
    // Polls every 10 ms until the frame's script has set its flag on the parent, then returns 1,
    // which arrives as "1".
    ASSERT_EQ(CallAsync("while (!window.frameDone) await new Promise(r => setTimeout(r, 10)); return 1;"),
              "1");

    // These are the values the scripts stored while the page was being read, so the object must
    // have been there before the first script ran.
    EXPECT_EQ(Evaluate("window.pageRead"), "Wibble");
    EXPECT_EQ(Evaluate("window.pageUpper"), "undefined");
    EXPECT_EQ(Evaluate("window.frameRead"), "Wibble");
    EXPECT_EQ(Evaluate("window.frameUpper"), "undefined");
}

TEST_F(WebExtension, PropertyReadsFollowTheExternalObjectsNameRules) {
    LoadAndWait("<p>plain</p>");

    EXPECT_EQ(Evaluate("window.external.xxyyzz"), "Wibble");
    EXPECT_EQ(Evaluate("window.external.xxyAnything"), "Wibble");
    // The doubled backslash leaves the escapes to JavaScript, which turns them into the fullwidth
    // letters x, x and y. They match as the plain prefix xxy does.
    EXPECT_EQ(Evaluate("window.external['\\uFF58\\uFF58\\uFF59']"), "Wibble");
    EXPECT_EQ(Evaluate("typeof window.external.XXyyzz"), "undefined");
    EXPECT_EQ(Evaluate("typeof window.external.xX"), "undefined");
    EXPECT_EQ(Evaluate("typeof window.external.xx"), "undefined");
    // The in operator has to agree with the reads: a name that gives a value exists, and one that
    // reads as undefined does not.
    EXPECT_EQ(Evaluate("'xxyyzz' in window.external"), "true");
    EXPECT_EQ(Evaluate("'XXyyzz' in window.external"), "false");
    EXPECT_EQ(Evaluate("window.external === window.external"), "true");
}

TEST_F(WebExtension, ThePageCannotChangeTheExternalObject) {
    LoadAndWait("<p>plain</p>");

    // The refused writes and the delete must also be silent: an exception would give nullopt
    // instead of the array.
    EXPECT_EQ(Evaluate("window.external.xxyyzz = 'changed'; window.external.added = 1;"
                       "delete window.external.xxyyzz;"
                       "[window.external.xxyyzz, typeof window.external.added]"),
              R"(["Wibble","undefined"])");
    // Had the assignment taken effect, typeof would give "number".
    EXPECT_EQ(Evaluate("window.external = 5; typeof window.external"), "object");
}

TEST_F(WebExtension, EveryReadOfWindowExternalInThePageOrItsFrameIsReported) {
    LoadAndWait(pageWithFrame);
    ASSERT_EQ(CallAsync("while (!window.frameDone) await new Promise(r => setTimeout(r, 10)); return 1;"),
              "1");
    // Two reads by the page's script and two by the frame's.
    ASSERT_TRUE(RunLoopUntil([this] { return ReadsReported() >= 4; }, deadline))
        << "only " << ReadsReported() << " reads of the page and its frame were reported";
    // The wait above stops at four or more, so this exact check catches a report too many.
    EXPECT_EQ(ReadsReported(), 4u);

    // What counts is each access to window.external, not the property read from it: the first
    // script makes two accesses and reads one property. Each script ends in 0, so one check fits
    // them all.
    struct Case {
        const char* script;
        std::size_t reads;
    } cases[] = {
        {"window.external; window.external.xxyyzz; 0", 2},
        {"frames[0].eval('window.external.xxyyzz; 0')", 1},
        {"typeof external.xxyyzz === typeof frames[0].external.xxyyzz ? 0 : 1", 2},
    };
    for (const Case& test : cases) {
        // The counter runs on through the test, so each case is measured from where the last one
        // left it.
        const std::size_t before = ReadsReported();
        EXPECT_EQ(Evaluate(test.script), "0") << test.script;
        ASSERT_TRUE(RunLoopUntil([&] { return ReadsReported() >= before + test.reads; }, deadline))
            << test.script;
        EXPECT_EQ(ReadsReported(), before + test.reads) << test.script;
    }
    EXPECT_TRUE(otherMessages.empty());
}

TEST_F(WebExtension, AFrameAddedLaterAlsoGetsTheObject) {
    LoadAndWait("<p>plain</p>");

    // The script uses the new frame in the same turn that adds it, so the object has to be there
    // without waiting for a load event.
    EXPECT_EQ(Evaluate("const f = document.createElement('iframe'); document.body.appendChild(f);"
                       "f.contentWindow.eval('window.external.xxyyzz')"),
              "Wibble");
}

} // namespace
