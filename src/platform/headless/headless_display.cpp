/*
 * Plays the screen, the desktop shell and the web engine in memory: calls from the model are
 * recorded in containers, and settings made by a test decide what they return. Dialog answers run
 * from the glib loop. AnswerDialog queues one with a timeout, a matching visible dialog claims it
 * and gets an idle source, and the first of the two sources to fire takes the entry out of the
 * queue. Fake browsers send page events to their host and record the loads it lets through.
 */
#include "platform/headless/headless_display.h"

#include "platform/contract/display_reports.h"
#include "platform/model/message_loop.h"
#include "platform/model/window_system.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Enters its FakeBrowser in the display's map for as long as the host owns this object, which is
// how BrowserFor finds the fake behind the NativeBrowser the host was given. The map is held by
// reference and must outlive it.
class OwnedFakeBrowser final : public NativeBrowser {
public:
    OwnedFakeBrowser(std::map<HWND, FakeBrowser*>& browsers, HWND owner, BrowserEvents& events)
        : registry(browsers), control(owner), browser(events, owner) {
        registry[control] = &browser;
    }
    ~OwnedFakeBrowser() override { registry.erase(control); }
    void Navigate(const std::u16string& url) override { browser.Navigate(url); }
    void Reload() override { browser.Reload(); }
    void Place(const RECT& rect, bool visible) override { browser.Place(rect, visible); }
    void Focus() override {}
    void SetHostFlags(DWORD flags) override { browser.SetHostFlags(flags); }
    void LeaveFullScreen() override { browser.LeaveFullScreen(); }
    void SetAutoplay(Autoplay autoplay) override { browser.SetAutoplay(autoplay); }

private:
    std::map<HWND, FakeBrowser*>& registry;
    HWND control;
    FakeBrowser browser;
};

} // namespace

void FakeBrowser::Navigate(const std::u16string& url) {
    WindowSystem::Hold hold(Windows(), control);
    // True is the host's cancel: nothing is recorded and the current address stays as it was.
    if (events.BeforeNavigate(url))
        return;
    navigations.push_back(url);
    // Pushed together with the address, so an index means the same load in both lists.
    navigationAutoplay.push_back(autoplay);
    current = url;
}

bool FakeBrowser::PageRequestsFullScreen() {
    WindowSystem::Hold hold(Windows(), control);
    // A page that is already full screen gets false without the host being asked again.
    if (pageFullScreen || !events.FullScreenChanged(true))
        return false;
    pageFullScreen = true;
    return true;
}

void FakeBrowser::PageExitsFullScreen() {
    if (!pageFullScreen)
        return;
    // Cleared before the event, so a host that reacts by calling LeaveFullScreen finds nothing to
    // leave and is not told twice.
    pageFullScreen = false;
    WindowSystem::Hold hold(Windows(), control);
    events.FullScreenChanged(false);
}

void FakeBrowser::LeaveFullScreen() {
    PageExitsFullScreen();
}

bool FakeBrowser::PageNavigates(const std::u16string& url, bool mainFrame) {
    WindowSystem::Hold hold(Windows(), control);
    if (events.BeforeNavigate(url))
        return true;
    navigations.push_back(url);
    navigationAutoplay.push_back(autoplay);
    // A load in a frame is listed too, but the address CompleteNavigation reports stays that of
    // the main page.
    if (mainFrame)
        current = url;
    return false;
}

void FakeBrowser::CompleteNavigation() {
    WindowSystem::Hold hold(Windows(), control);
    events.NavigateComplete(current);
    events.DocumentComplete(current);
}

// One queued dialog answer. The queue owns it while the glib sources carry its raw pointer, so the
// destructor removes whichever sources are still set; otherwise they could fire on freed memory.
struct HeadlessDisplay::PendingAnswer {
    HeadlessDisplay* display;
    int templateNumber;
    std::function<void(HWND)> answer;
    std::chrono::milliseconds deadline;
    HWND dialog = nullptr; // the dialog it will answer, once one has shown
    guint timer = 0;
    guint idle = 0;

    ~PendingAnswer() {
        if (timer)
            g_source_remove(timer);
        if (idle)
            g_source_remove(idle);
    }
};

// Both are defaulted here rather than in the header because the queue's unique_ptr needs the
// complete PendingAnswer to destroy its entries.
HeadlessDisplay::HeadlessDisplay() = default;
HeadlessDisplay::~HeadlessDisplay() = default;

void HeadlessDisplay::TopLevelChanged(HWND window) {
    ++changes;
    // Looked for on each change, since a dialog may be created first and become visible only
    // later.
    LookForDialog(window);
}

void HeadlessDisplay::AnswerDialog(int templateNumber, std::function<void(HWND)> answer,
                                   std::chrono::milliseconds deadline) {
    auto pending =
        std::make_unique<PendingAnswer>(PendingAnswer{this, templateNumber, std::move(answer), deadline});
    // The raw pointer stays good when the unique_ptr moves into the queue, as the entry itself
    // does not move.
    pending->timer = g_timeout_add(guint(deadline.count()), &HeadlessDisplay::AnswerExpired, pending.get());
    dialogAnswers.push_back(std::move(pending));
    // The dialog may be showing already.
    for (HWND window : Windows().TopLevelHandles())
        LookForDialog(window);
}

std::vector<int> HeadlessDisplay::DropDialogAnswers() {
    std::vector<int> templates;
    for (const auto& pending : dialogAnswers)
        templates.push_back(pending->templateNumber);
    // Freeing the entries also removes their sources, so a dropped answer neither runs nor reports
    // a miss.
    dialogAnswers.clear();
    return templates;
}

void HeadlessDisplay::LookForDialog(HWND window) {
    const WindowRecord* record = Windows().Find(window);
    if (!record || !record->dialogTemplate || !record->Visible())
        return;
    // A dialog can change again before its answer has run; without this check it would also claim
    // the next answer queued for the same template.
    auto claimed = [window](const auto& pending) { return pending->dialog == window; };
    if (std::any_of(dialogAnswers.begin(), dialogAnswers.end(), claimed))
        return;
    // The oldest unclaimed answer wins: of two queued for template 7, the first goes to the first
    // dialog shown from it and the second to the next.
    for (const auto& pending : dialogAnswers) {
        if (pending->dialog || pending->templateNumber != record->dialogTemplate)
            continue;
        // Answered from the loop: inside the dialog's modal run, not inside its ShowWindow.
        pending->dialog = window;
        pending->idle = g_idle_add(&HeadlessDisplay::RunAnswer, pending.get());
        return;
    }
}

// Hands ownership to the calling source callback, so the entry is freed when that callback
// returns.
std::unique_ptr<HeadlessDisplay::PendingAnswer> HeadlessDisplay::TakeAnswer(PendingAnswer* pending) {
    auto found = std::find_if(dialogAnswers.begin(), dialogAnswers.end(),
                              [pending](const auto& held) { return held.get() == pending; });
    std::unique_ptr<PendingAnswer> taken = std::move(*found);
    dialogAnswers.erase(found);
    return taken;
}

int HeadlessDisplay::RunAnswer(void* data) {
    auto* pending = static_cast<PendingAnswer*>(data);
    // Returning G_SOURCE_REMOVE ends this source, so its id is cleared to keep the destructor from
    // removing it a second time.
    pending->idle = 0;
    HeadlessDisplay& display = *pending->display;
    // Taken out first: the answer may run loops that show, and answer, further dialogs.
    const std::unique_ptr<PendingAnswer> answer = display.TakeAnswer(pending);
    const WindowRecord* record = Windows().Find(answer->dialog);
    // The dialog may have been hidden or destroyed between claiming the answer and this idle call.
    if (!record || !record->Visible()) {
        display.Missed("the dialog from template " + std::to_string(answer->templateNumber) +
                       " went before it could be answered");
        return G_SOURCE_REMOVE;
    }
    Windows().UpdateNow(answer->dialog);
    answer->answer(answer->dialog);
    return G_SOURCE_REMOVE;
}

int HeadlessDisplay::AnswerExpired(void* data) {
    auto* pending = static_cast<PendingAnswer*>(data);
    pending->timer = 0;
    HeadlessDisplay& display = *pending->display;
    const std::unique_ptr<PendingAnswer> answer = display.TakeAnswer(pending);
    display.Missed("no dialog from template " + std::to_string(answer->templateNumber) + " showed within " +
                   std::to_string(answer->deadline.count()) + " ms");
    // Ends the modal run of whatever did show instead, so the test goes on to report.
    PostQuit(-1);
    return G_SOURCE_REMOVE;
}

// With no dialogMissed handler a miss aborts the process; with one, control returns to the caller,
// which then finishes its callback.
void HeadlessDisplay::Missed(const std::string& why) {
    if (dialogMissed) {
        dialogMissed(why);
        return;
    }
    std::fprintf(stderr, "headless display: %s\n", why.c_str());
    std::abort();
}

void HeadlessDisplay::TopLevelCreated(HWND window) {
    topLevels.insert(window);
}

void HeadlessDisplay::TopLevelDestroyed(HWND window) {
    topLevels.erase(window);
    presented.erase(window);
}

void HeadlessDisplay::Present(HWND window, const PresentedFrame& frame) {
    // A new frame replaces the window's previous one, so tests read just the latest picture.
    presented[window] = ShareSurface(frame.surface);
}

HotKeyGrab HeadlessDisplay::GrabHotKey(UINT modifiers, UINT virtualKey) {
    // A combination already grabbed here is refused as well, until UngrabHotKey or a refusing
    // AnswerHotKey releases it.
    if (keysHeldElsewhere.count({modifiers, virtualKey}) || grabbedKeys.count({modifiers, virtualKey}))
        return HotKeyGrab::Refused;
    grabbedKeys.insert({modifiers, virtualKey});
    // Takes precedence over keysAnsweredLater: with both set, the grab is OnlyInOwnWindows and not
    // Asked.
    if (noSystemWideKeys)
        return HotKeyGrab::OnlyInOwnWindows;
    return keysAnsweredLater.count({modifiers, virtualKey}) ? HotKeyGrab::Asked : HotKeyGrab::Held;
}

void HeadlessDisplay::AnswerHotKey(UINT modifiers, UINT virtualKey, HotKeyGrab answer) {
    // An Asked key already counts as grabbed, so a refusal has to release it; doing so before the
    // report lets the receiver grab it again at once.
    if (answer == HotKeyGrab::Refused)
        grabbedKeys.erase({modifiers, virtualKey});
    // Needs a connected platform, as reports is null until Connect.
    reports->HotKeyAnswered(modifiers, virtualKey, answer);
}

bool HeadlessDisplay::UngrabHotKey(UINT modifiers, UINT virtualKey) {
    return grabbedKeys.erase({modifiers, virtualKey}) != 0;
}

bool HeadlessDisplay::AddTrayIcon(const TrayIconRecord& icon) {
    // An icon with the same window and id is left as it was, and the second add returns false.
    return trayIcons.emplace(std::make_pair(icon.window, icon.id), icon).second;
}

bool HeadlessDisplay::RemoveTrayIcon(HWND window, UINT id) {
    return trayIcons.erase({window, id}) != 0;
}

UINT HeadlessDisplay::TrackPopupMenu(HWND owner, const std::vector<MenuItemRecord>& items, POINT at) {
    menus.push_back({owner, items, at});
    return menuChoice ? menuChoice(menus.back()) : 0;
}

int HeadlessDisplay::MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                                UINT type) {
    // Once a quit is requested, the box is not recorded and returns 0; otherwise it is answered
    // with IDOK at once.
    if (QuitRequested())
        return 0;
    messageBoxes.push_back({owner, text, caption, type});
    return IDOK;
}

std::unique_ptr<NativeBrowser> HeadlessDisplay::CreateBrowser(HWND control, BrowserEvents& events) {
    return std::make_unique<OwnedFakeBrowser>(browsers, control, events);
}

FakeBrowser* HeadlessDisplay::BrowserFor(HWND control) const {
    auto found = browsers.find(control);
    return found == browsers.end() ? nullptr : found->second;
}

void HeadlessDisplay::FetchWebData(std::function<void(std::optional<std::vector<WebDataRecord>>)> done) {
    // The failure flag and the store are read when the answer runs, not when the request is made,
    // so a test that delays it through webDataAnswers can change both in between. The display must
    // still exist by then.
    std::function<void()> answer = [this, done] {
        if (webDataFetchFails)
            done(std::nullopt);
        else
            done(webData);
    };
    if (webDataAnswers)
        webDataAnswers(std::move(answer));
    else
        answer();
}

void HeadlessDisplay::RemoveWebData(const std::string& origin, bool cookies, std::function<void(bool)> done) {
    std::function<void()> answer = [this, origin, cookies, done] {
        if (webDataRemovalFails) {
            done(false);
            return;
        }
        // Recorded even if no record has this origin, which also counts as success.
        webDataRemovals.emplace_back(origin, cookies);
        // Takes away one kind at a time: a record with cookies and caches survives the removal of
        // its cookies, and is erased once its caches are removed too.
        for (auto record = webData.begin(); record != webData.end(); ++record) {
            if (record->origin != origin)
                continue;
            (cookies ? record->cookies : record->caches) = false;
            if (!record->cookies && !record->caches)
                webData.erase(record);
            // The erase above invalidates the iterator, so the loop must end here; only the first
            // record of the origin is changed.
            break;
        }
        done(true);
    };
    if (webDataAnswers)
        webDataAnswers(std::move(answer));
    else
        answer();
}

} // namespace platform
