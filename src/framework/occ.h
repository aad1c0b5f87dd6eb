// Hosting of ActiveX-style controls in dialogs: the container manager that makes a site for each control, and
// the site that creates the control and delivers its events to the dialog's event sink map.
#pragma once

#include "platform/com/unknown.h"
#include "platform/contract/display.h"
#include "platform/resources/dialog_template.h"

#include <memory>
#include <vector>

class CWnd;
class COleControlSite;

// The controls one window holds, with their sites.
class COleControlContainer {
public:
    explicit COleControlContainer(CWnd* window) : m_pWnd(window) {}
    ~COleControlContainer();
    CWnd* m_pWnd;
    std::vector<std::unique_ptr<COleControlSite>> sites;
};

class COleControlSite : public platform::BrowserEvents {
public:
    explicit COleControlSite(COleControlContainer* container) : m_pCtrlCont(container) {}
    ~COleControlSite() override;

    // Creates the control's window as a child of the container's window.
    BOOL CreateControl(const platform::DialogControlTemplate& control, const RECT& rect);

    // The site's interfaces: the framework's own answers, extended by derived sites' interface maps.
    virtual HRESULT ExternalQueryInterface(REFIID iid, void** object);
    ULONG ExternalAddRef() { return ++references; }
    ULONG ExternalRelease() { return --references; }

    bool BeforeNavigate(const std::u16string& url) override;
    void NavigateComplete(const std::u16string& url) override;
    void DocumentComplete(const std::u16string& url) override;
    void ExternalRequested() override;
    bool ContextMenuRequested() override;
    DWORD HostFlags() override;
    bool FullScreenChanged(bool fullScreen) override;

    COleControlContainer* m_pCtrlCont;
    HWND m_hWnd = nullptr;
    int m_nID = 0;

private:
    void Fire(long dispid, const std::u16string& url, BOOL* cancel);
    ULONG references = 1;
};

class COccManager {
public:
    virtual ~COccManager() = default;
    virtual COleControlSite* CreateSite(COleControlContainer* container);
};

void AfxEnableControlContainer(COccManager* manager = nullptr);
COccManager* AfxGetOccManager();
