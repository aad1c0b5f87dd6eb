// A control site that also answers IDocHostUIHandler: pages show no border, scroll bars, context menu or
// browser furniture, keep every key, and reach the application's external object as window.external.
#pragma once

#include "framework/occ.h"
#include "platform/com/doc_host_ui_handler.h"

// Where GetExternal finds the application's external object; the application names it at start-up.
using ExternalSource = IDispatch* (*)();
// Needs a current platform, whose state stores the pointer. The function is called again for each
// GetExternal, so it may start returning null later; pages then get E_NOINTERFACE.
void SetExternalSource(ExternalSource source);

// The site and its handler act as one COM object: the site hands out the handler's interface, and
// the handler sends identity and reference counting back to the site.
class CCustomControlSite : public COleControlSite {
public:
    // The handler only stores the reference to the site here, so passing *this during construction
    // is fine.
    explicit CCustomControlSite(COleControlContainer* container)
        : COleControlSite(container), m_xDocHostUIHandler(*this) {}
    ~CCustomControlSite() override = default;

    // Answers IID_IDocHostUIHandler itself, adding a reference for the caller; any other
    // interface, or a null `object`, goes to the base class.
    HRESULT ExternalQueryInterface(REFIID iid, void** object) override;

    class XDocHostUIHandler final : public IDocHostUIHandler {
    public:
        explicit XDocHostUIHandler(CCustomControlSite& owner) : site(owner) {}

        HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
        // Counts on the site, as the handler is a member and has no lifetime of its own.
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved,
                                IDispatch* pdispReserved) override;
        HRESULT GetHostInfo(DOCHOSTUIINFO* pInfo) override;
        HRESULT ShowUI(DWORD dwID, IOleInPlaceActiveObject* pActiveObject, IOleCommandTarget* pCommandTarget,
                       IOleInPlaceFrame* pFrame, IOleInPlaceUIWindow* pDoc) override;
        HRESULT HideUI() override;
        HRESULT UpdateUI() override;
        HRESULT EnableModeless(BOOL fEnable) override;
        HRESULT OnDocWindowActivate(BOOL fActivate) override;
        HRESULT OnFrameWindowActivate(BOOL fActivate) override;
        HRESULT ResizeBorder(const RECT* prcBorder, IOleInPlaceUIWindow* pUIWindow,
                             BOOL fFrameWindow) override;
        // Returns S_FALSE, which tells the browser that the host did not handle the key.
        HRESULT TranslateAccelerator(MSG* lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) override;
        HRESULT GetOptionKeyPath(OLECHAR** pchKey, DWORD dw) override;
        HRESULT GetDropTarget(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) override;
        // On success the caller owns one added reference; on failure the output is set to null.
        HRESULT GetExternal(IDispatch** ppDispatch) override;
        HRESULT TranslateUrl(DWORD dwTranslate, OLECHAR* pchURLIn, OLECHAR** ppchURLOut) override;
        HRESULT FilterDataObject(IDataObject* pDO, IDataObject** ppDORet) override;

    private:
        // Cannot dangle, since the handler is part of the site it refers to.
        CCustomControlSite& site;
    };

    XDocHostUIHandler m_xDocHostUIHandler;
};
