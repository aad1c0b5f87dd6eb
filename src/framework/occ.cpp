/*
 * Hosts browser-like controls inside framework windows and carries their events to the window that
 * contains them. A container manager, kept in the platform's state, makes a site for a control;
 * the site creates the control's window and registers itself as its event sink. Navigation and
 * full-screen events then go through the container window's FireBrowserEvent, keyed by the
 * control's id. Questions about context menus and host flags go instead to the document handler
 * that a derived site may offer through ExternalQueryInterface.
 */
#include "framework/occ.h"

#include "framework/event_sink.h"
#include "framework/wnd.h"
#include "platform/com/doc_host_ui_handler.h"
#include "platform/controls/browser_control.h"
#include "platform/controls/controls.h"
#include "platform/model/window_system.h"
#include "platform/platform.h"

namespace {

// Kept for the platform's life, so each platform starts without a container manager.
struct ControlContainers {
    COccManager defaultManager;
    // Stays null until AfxEnableControlContainer runs, and AfxGetOccManager returns that null as
    // it is.
    COccManager* installed = nullptr;
};

ControlContainers& Containers() {
    return platform::Platform::Current().State<ControlContainers>();
}

} // namespace

// Null selects the built-in manager. A manager passed in is only pointed to, so it must outlive
// its use.
void AfxEnableControlContainer(COccManager* manager) {
    ControlContainers& containers = Containers();
    containers.installed = manager ? manager : &containers.defaultManager;
}

COccManager* AfxGetOccManager() {
    return Containers().installed;
}

// The caller takes ownership; the new site is not added to the container's list here.
COleControlSite* COccManager::CreateSite(COleControlContainer* container) {
    return new COleControlSite(container);
}

// Defined here, where COleControlSite is a complete type.
COleControlContainer::~COleControlContainer() = default;

// The control's window may outlive the site, so the sink is cleared before the control can call a
// destroyed object.
COleControlSite::~COleControlSite() {
    if (m_hWnd)
        platform::SetBrowserEventSink(m_hWnd, nullptr);
}

BOOL COleControlSite::CreateControl(const platform::DialogControlTemplate& control, const RECT& rect) {
    platform::CreateParams params;
    params.className = control.className;
    params.text = control.text;
    params.style = control.style | WS_CHILD;
    params.exStyle = control.exStyle;
    params.rect = rect;
    params.parentOrOwner = m_pCtrlCont->m_pWnd->m_hWnd;
    params.controlId = control.id;
    m_hWnd = platform::Windows().Create(params);
    m_nID = control.id;
    if (!m_hWnd)
        return FALSE;
    platform::SetBrowserEventSink(m_hWnd, this);
    return TRUE;
}

HRESULT COleControlSite::ExternalQueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    (void)iid;
    return E_NOINTERFACE;
}

// Wraps the URL in event arguments for the container's sink map. The string variant is owned here
// and freed after the call, so a handler has to copy what it wants to keep. Cancel is null for
// events that cannot be stopped.
void COleControlSite::Fire(long dispid, const std::u16string& url, BOOL* cancel) {
    CWnd* container = m_pCtrlCont->m_pWnd;
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocStringLen(url.data(), UINT(url.size()));
    VARIANT empty;
    VariantInit(&empty);
    BrowserEventArgs args{nullptr, &address, &empty, &empty, &empty, &empty, cancel};
    // The handler may destroy the container window, so the code after this call uses locals only
    // and no members.
    container->FireBrowserEvent(m_nID, DISPID(dispid), args);
    VariantClear(&address);
}

bool COleControlSite::BeforeNavigate(const std::u16string& url) {
    // Starts as FALSE, so a navigation goes ahead when no handler is mapped or the handler leaves
    // it alone.
    BOOL cancel = FALSE;
    Fire(DISPID_BEFORENAVIGATE2, url, &cancel);
    return cancel != FALSE;
}

void COleControlSite::NavigateComplete(const std::u16string& url) {
    Fire(DISPID_NAVIGATECOMPLETE2, url, nullptr);
}

void COleControlSite::DocumentComplete(const std::u16string& url) {
    Fire(DISPID_DOCUMENTCOMPLETE, url, nullptr);
}

bool COleControlSite::FullScreenChanged(bool fullScreen) {
    BrowserEventArgs args;
    args.fullScreen = fullScreen ? VARIANT_TRUE : VARIANT_FALSE;
    // A container without a handler for the event does not take the page's full screen.
    return m_pCtrlCont->m_pWnd->FireBrowserEvent(m_nID, DISPID_ONFULLSCREEN, args);
}

namespace {

// The site's document handler, if its interface map has one; the caller releases it.
IDocHostUIHandler* DocHostHandler(COleControlSite& site) {
    void* handler = nullptr;
    // This base class answers E_NOINTERFACE, so a plain site has no handler and the callers fall
    // back to their defaults.
    if (site.ExternalQueryInterface(IID_IDocHostUIHandler, &handler) != S_OK)
        return nullptr;
    return static_cast<IDocHostUIHandler*>(handler);
}

} // namespace

bool COleControlSite::ContextMenuRequested() {
    IDocHostUIHandler* docHost = DocHostHandler(*this);
    if (!docHost)
        return false;
    // The handler gets the point (0, 0), not the cursor's position.
    POINT at{};
    const bool claimed = docHost->ShowContextMenu(0, &at, nullptr, nullptr) == S_OK;
    docHost->Release();
    return claimed;
}

DWORD COleControlSite::HostFlags() {
    IDocHostUIHandler* docHost = DocHostHandler(*this);
    if (!docHost)
        return 0;
    DOCHOSTUIINFO info;
    info.cbSize = sizeof(info);
    const bool answered = docHost->GetHostInfo(&info) == S_OK;
    docHost->Release();
    // The flags count only when the handler answered S_OK; otherwise the host asks for nothing
    // special.
    return answered ? info.dwFlags : 0;
}

void COleControlSite::ExternalRequested() {
    // The page asks its client site for the host's document handler, then for the external object.
    void* handler = nullptr;
    if (ExternalQueryInterface(IID_IDocHostUIHandler, &handler) != S_OK || !handler)
        return;
    auto* docHost = static_cast<IDocHostUIHandler*>(handler);
    IDispatch* external = nullptr;
    docHost->GetExternal(&external);
    docHost->Release();
}
