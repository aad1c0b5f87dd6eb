#include <gtest/gtest.h>

#include "platform/gtk/web/error_page.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <set>

namespace {

using platform::x11::ClassifyLoadError;
using platform::x11::ErrorPageHtml;
using platform::x11::LoadFailure;

struct ErrorCase {
    const char* name;
    GQuark domain;
    int code;
    std::optional<LoadFailure> failure; // none: the launcher stopped the load itself
};

TEST(ErrorPageTest, ClassifiesWhatFailedAndKnowsTheLaunchersOwnStops) {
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
        GError* error = g_error_new_literal(c.domain, c.code, "message");
        EXPECT_EQ(ClassifyLoadError(error), c.failure) << c.name;
        g_error_free(error);
    }
}

TEST(ErrorPageTest, EachFailureSaysSomethingOfItsOwn) {
    const LoadFailure failures[] = {
        LoadFailure::Refused,   LoadFailure::Reset,     LoadFailure::NotResolved,  LoadFailure::TimedOut,
        LoadFailure::Untrusted, LoadFailure::NoNetwork, LoadFailure::ProcessEnded, LoadFailure::Other};
    std::set<std::string> pages;
    for (LoadFailure failure : failures)
        pages.insert(ErrorPageHtml(failure, "https://localhost:8443/hsr/index.php", 2));
    EXPECT_EQ(pages.size(), std::size(failures));
}

TEST(ErrorPageTest, TheAddressIsShownAsTextAndNeverRunsAsMarkup) {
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
    EXPECT_EQ(ErrorPageHtml(LoadFailure::Other, "javascript:alert(1)", 2).find("href="), std::string::npos);
    EXPECT_EQ(ErrorPageHtml(LoadFailure::Other, "file:///etc/passwd", 2).find("href="), std::string::npos);
}

TEST(ErrorPageTest, TheCountDownStartsAtTheNextTryAndIsAbsentWithoutOne) {
    const std::string counting = ErrorPageHtml(LoadFailure::Refused, "https://localhost/", 16);
    EXPECT_NE(counting.find("var left = 16;"), std::string::npos) << counting;
    EXPECT_NE(counting.find("秒后自动重试"), std::string::npos);
    const std::string still = ErrorPageHtml(LoadFailure::Untrusted, "https://localhost/", std::nullopt);
    EXPECT_EQ(still.find("<script"), std::string::npos) << still;
    EXPECT_NE(still.find("重试"), std::string::npos);
}

} // namespace
