/*
 * Keeps a WebKit view usable when a load fails, a server stays silent or the web process dies, by
 * loading again or by showing the launcher's error page, often with a timed retry. Signal handlers
 * and two timers lead into ShowError or Retry. Load events come in through Reports, which has to
 * see them in order: it keeps the flags that tell a page's load from the error page's and from the
 * tail of a failed one, and returns false for the last two. A committed page clears the back-off
 * and the error state.
 */
#include "platform/gtk/web/view_recovery.h"

#include <algorithm>

namespace platform::x11 {

namespace {

// A server that takes a request and never answers: the engine itself would wait for ever.
constexpr guint answerLimitSeconds = 20;

} // namespace

ViewRecovery::ViewRecovery(WebKitWebView* webView, const LoginTrust& loginTrust,
                           std::function<void(const std::string&)> loadAddress, std::function<void()> changed)
    : view(webView), trust(loginTrust), load(std::move(loadAddress)), errorPageChanged(std::move(changed)) {
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(&ViewRecovery::OnProcessTerminated), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(&ViewRecovery::OnLoadFailed), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(&ViewRecovery::OnTlsFailed), this);
}

ViewRecovery::~ViewRecovery() {
    g_signal_handlers_disconnect_by_data(view, this);
}

// Drops a pending retry, so it cannot pull the view away from the new address. lastAsked serves as
// the target until a first page commits.
void ViewRecovery::Navigating(const std::string& address) {
    retryTimer.Stop();
    errorLoading = false;
    lastAsked = address;
}

void ViewRecovery::Reload() {
    // The error page, shown or on its way, stands for an address that failed, so that address is
    // loaded again instead of the page.
    if (errorShown || errorLoading) {
        Retry(failedAddress);
        return;
    }
    if (const std::string target = Target(); processGone && !target.empty()) {
        Retry(target);
        return;
    }
    webkit_web_view_reload(view);
}

bool ViewRecovery::Reports(WebKitLoadEvent event) {
    processGone = false;
    if (event == WEBKIT_LOAD_FINISHED)
        answerWait.Stop();
    // WebKit sends a finish after a failed load too. It is swallowed here, ahead of the error
    // page's branch, so it is not taken for the end of either page.
    if (event == WEBKIT_LOAD_FINISHED && failedLoadEnding) {
        failedLoadEnding = false;
        return false;
    }
    if (errorLoading) {
        // Only the finish of an error page that committed ends it: an earlier one cancelled ends uncommitted.
        if (event == WEBKIT_LOAD_COMMITTED) {
            errorCommitted = true;
            SetShown(true);
        } else if (event == WEBKIT_LOAD_FINISHED && errorCommitted) {
            errorLoading = false;
        }
        return false;
    }
    if (event == WEBKIT_LOAD_STARTED) {
        failedLoadEnding = false;
        answerWait.Start(answerLimitSeconds, &ViewRecovery::OnAnswerOverdue, this);
    }
    if (event == WEBKIT_LOAD_COMMITTED) {
        answerWait.Stop();
        if (const char* uri = webkit_web_view_get_uri(view))
            lastShown = uri;
        // A commit shows that a load got through, so the next failure starts again at 2 s and the
        // certificate may be trusted once more.
        schedule.Reset();
        trustRetried = false;
        retryTimer.Stop();
        SetShown(false);
    }
    return true;
}

// ShowError loads its HTML under the failed address, so the navigation is known by that address
// while errorLoading holds.
bool ViewRecovery::IsErrorPageNavigation(const char* address) const {
    return errorLoading && address && failedAddress == address;
}

std::string ViewRecovery::Target() const {
    return lastShown.empty() ? lastAsked : lastShown;
}

void ViewRecovery::Retry(const std::string& address) {
    retryTimer.Stop();
    errorLoading = false;
    load(address);
}

void ViewRecovery::ShowError(LoadFailure failure, const std::string& address,
                             std::optional<std::chrono::seconds> retry) {
    retryTimer.Stop();
    answerWait.Stop();
    failedAddress = address;
    std::optional<int> seconds;
    if (retry) {
        seconds = int(retry->count());
        retryTimer.Start(guint(*seconds), &ViewRecovery::OnRetryDue, this);
    }
    // Set before the load call, so the events it causes are already taken as the error page's.
    errorLoading = true;
    errorCommitted = false;
    const std::string page = ErrorPageHtml(failure, address, seconds);
    webkit_web_view_load_alternate_html(view, page.c_str(), address.c_str(), nullptr);
}

gboolean ViewRecovery::OnAnswerOverdue(gpointer data) {
    auto* self = static_cast<ViewRecovery*>(data);
    self->answerWait.Fired();
    const char* uri = webkit_web_view_get_uri(self->view);
    // The error page's own load cancels the one that waits; that cancellation is no failure of its own.
    self->ShowError(LoadFailure::TimedOut, uri ? uri : "", self->schedule.Next());
    return G_SOURCE_REMOVE;
}

void ViewRecovery::SetShown(bool shown) {
    if (errorShown == shown)
        return;
    errorShown = shown;
    errorPageChanged();
}

gboolean ViewRecovery::OnRetryDue(gpointer data) {
    auto* self = static_cast<ViewRecovery*>(data);
    self->retryTimer.Fired();
    self->Retry(self->failedAddress);
    return G_SOURCE_REMOVE;
}

void ViewRecovery::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    auto* self = static_cast<ViewRecovery*>(data);
    self->processGone = true;
    self->retryTimer.Stop();
    self->answerWait.Stop();
    const std::string target = self->errorShown || self->errorLoading ? self->failedAddress : self->Target();
    self->errorLoading = false;
    self->failedLoadEnding = false;
    if (target.empty())
        return;
    const ReloadCap::Clock::time_point now = ReloadCap::Clock::now();
    if (self->cap.Allow(now)) {
        self->Retry(target);
        return;
    }
    // Past the cap the page waits, counting down, until a reload is allowed again.
    const auto untilAllowed = std::chrono::ceil<std::chrono::seconds>(self->cap.UntilAllowed(now));
    // With reloads at 0, 10 and 20 s and a process ending at 24.2 s, 35.8 s remain, rounded up to
    // 36 so the retry does not fall inside the window; the longer of that and the back-off is
    // used.
    self->ShowError(LoadFailure::ProcessEnded, target, std::max(self->schedule.Next(), untilAllowed));
}

gboolean ViewRecovery::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                    gpointer data) {
    auto* self = static_cast<ViewRecovery*>(data);
    self->answerWait.Stop();
    const std::optional<LoadFailure> failure = ClassifyLoadError(error);
    // Claimed either way, so the engine never shows a page of its own.
    if (!failure || self->errorLoading)
        return TRUE;
    self->failedLoadEnding = true;
    // A certificate that is not trusted stays so: the page waits for the player.
    const bool retries = *failure != LoadFailure::Untrusted;
    // Next is called just where a retry follows, so an untrusted certificate does not lengthen
    // later waits.
    self->ShowError(*failure, uri ? uri : "", retries ? std::optional(self->schedule.Next()) : std::nullopt);
    return TRUE;
}

gboolean ViewRecovery::OnTlsFailed(WebKitWebView* webView, const char* uri, GTlsCertificate* certificate,
                                   GTlsCertificateFlags, gpointer data) {
    auto* self = static_cast<ViewRecovery*>(data);
    self->answerWait.Stop();
    self->failedLoadEnding = true;
    // One renewed trust per committed page: trustRetried stops a loop when renewing does not help.
    // uri is not null inside this branch, since Covers refuses a null address.
    if (!self->trustRetried &&
        self->trust.TrustAgain(webkit_web_view_get_context(webView), uri, certificate)) {
        self->trustRetried = true;
        self->Retry(uri);
        return TRUE;
    }
    // Never a way around a certificate that is not the login host's own, nor a try by itself.
    self->ShowError(LoadFailure::Untrusted, uri ? uri : "", std::nullopt);
    return TRUE;
}

} // namespace platform::x11
