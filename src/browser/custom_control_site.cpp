#include "browser/custom_control_site.h"

#include "platform/platform.h"

namespace {

// Where pages' external object comes from, kept for the platform's life.
struct ExternalObject {
    ExternalSource source = nullptr;
};

ExternalSource& Source() {
    return platform::Platform::Current().State<ExternalObject>().source;
}

} // namespace

void SetExternalSource(ExternalSource source) {
    Source() = source;
}

HRESULT CCustomControlSite::ExternalQueryInterface(REFIID iid, void** object) {
    if (object && iid == IID_IDocHostUIHandler) {
        *object = static_cast<IDocHostUIHandler*>(&m_xDocHostUIHandler);
        ExternalAddRef();
        return S_OK;
    }
    return COleControlSite::ExternalQueryInterface(iid, object);
}

using Handler = CCustomControlSite::XDocHostUIHandler;

HRESULT Handler::QueryInterface(REFIID riid, void** ppvObject) {
    return site.ExternalQueryInterface(riid, ppvObject);
}
ULONG Handler::AddRef() {
    return site.ExternalAddRef();
}
ULONG Handler::Release() {
    return site.ExternalRelease();
}

// The host claims the menu and shows none.
HRESULT Handler::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
    return S_OK;
}

HRESULT Handler::GetHostInfo(DOCHOSTUIINFO* pInfo) {
    pInfo->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
    pInfo->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

// The host claims the user interface: the browser shows no menus or toolbars of its own.
HRESULT Handler::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) {
    return S_OK;
}
HRESULT Handler::HideUI() {
    return S_OK;
}
HRESULT Handler::UpdateUI() {
    return S_OK;
}
HRESULT Handler::EnableModeless(BOOL) {
    return E_NOTIMPL;
}
HRESULT Handler::OnDocWindowActivate(BOOL) {
    return E_NOTIMPL;
}
HRESULT Handler::OnFrameWindowActivate(BOOL) {
    return E_NOTIMPL;
}
HRESULT Handler::ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) {
    return E_NOTIMPL;
}
// No key is the host's: the page handles every key itself.
HRESULT Handler::TranslateAccelerator(MSG*, const GUID*, DWORD) {
    return S_FALSE;
}
HRESULT Handler::GetOptionKeyPath(OLECHAR**, DWORD) {
    return E_NOTIMPL;
}
HRESULT Handler::GetDropTarget(IDropTarget*, IDropTarget**) {
    return E_NOTIMPL;
}

HRESULT Handler::GetExternal(IDispatch** ppDispatch) {
    const ExternalSource source = Source();
    IDispatch* external = source ? source() : nullptr;
    if (!external) {
        // Only after the application has let its object go; a page then has no external object.
        *ppDispatch = nullptr;
        return E_NOINTERFACE;
    }
    external->AddRef();
    *ppDispatch = external;
    return S_OK;
}

HRESULT Handler::TranslateUrl(DWORD, OLECHAR*, OLECHAR**) {
    return E_NOTIMPL;
}
HRESULT Handler::FilterDataObject(IDataObject*, IDataObject**) {
    return E_NOTIMPL;
}
