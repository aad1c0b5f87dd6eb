// How one web view comes back from what fails: a web process that ended is replaced by loading the last page
// again (capped), the login host's certificate is trusted again for a new network process, and a failed load
// shows the launcher's own error page, which tries again with back-off while it is shown.
#pragma once

#include "platform/gtk/web/error_page.h"
#include "platform/gtk/web/login_trust.h"
#include "platform/gtk/web/retry_schedule.h"
#include "platform/support/timeout_source.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace platform::x11 {

class ViewRecovery {
public:
    // `load` loads an address as the host's own navigation; `errorPageChanged` runs when the error page comes
    // or goes, since the view is seen while it shows the page. `trust` outlives the view.
    ViewRecovery(WebKitWebView* view, const LoginTrust& trust, std::function<void(const std::string&)> load,
                 std::function<void()> errorPageChanged);
    ~ViewRecovery();
    ViewRecovery(const ViewRecovery&) = delete;
    ViewRecovery& operator=(const ViewRecovery&) = delete;

    // The host asks for an address: the one to come back to until a page commits.
    void Navigating(const std::string& address);
    // F5 and the refresh button: loads the page again, also when the error page shows or the process is gone.
    void Reload();
    // Whether a load event belongs to a page of the host's (false for the error page's own load).
    bool Reports(WebKitLoadEvent event);
    // Whether a navigation is the error page being loaded, which is no navigation of the host's.
    bool IsErrorPageNavigation(const char* address) const;

    bool ErrorPageShown() const { return errorShown; }
    bool ProcessGone() const { return processGone; }

private:
    static void OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent event, const char* uri, GError* error,
                                 gpointer self);
    static gboolean OnTlsFailed(WebKitWebView*, const char* uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags, gpointer self);
    static gboolean OnRetryDue(gpointer self);
    static gboolean OnAnswerOverdue(gpointer self);

    void Retry(const std::string& address);
    void ShowError(LoadFailure failure, const std::string& address,
                   std::optional<std::chrono::seconds> retry);
    void SetShown(bool shown);
    std::string Target() const;

    WebKitWebView* view; // not owned: the host holds the view and this together
    const LoginTrust& trust;
    std::function<void(const std::string&)> load;
    std::function<void()> errorPageChanged;
    std::string lastShown; // the last page that committed, never the error page
    std::string lastAsked; // the host's last address, until a page commits
    std::string failedAddress;
    bool errorLoading = false;     // the error page is loading
    bool errorCommitted = false;   // the error page that is loading has committed
    bool errorShown = false;       // the error page is what the view shows
    bool failedLoadEnding = false; // a failed load's own finish is still to come
    bool processGone = false;
    bool trustRetried = false;
    TimeoutSource retryTimer; // the error page's next automatic try
    TimeoutSource answerWait; // a page that started loading and has not been answered yet
    RetrySchedule schedule;
    ReloadCap cap;
};

} // namespace platform::x11
