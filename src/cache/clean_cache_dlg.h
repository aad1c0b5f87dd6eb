// The cache cleaner: a dark veil over the desktop with an animated status line while a worker thread deletes
// the URL cache's entries and everything inside the cookie and temporary-internet-files folders. It closes
// itself when the worker is done; Enter and Escape do nothing.
#pragma once

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/gdi_objects.h"
#include "platform/win32/kernel_handle.h"
#include "skin/layered_window_skin.h"

#include <atomic>
#include <cstdint>
#include <string>

class CCleanCacheDlg : public CDialogEx {
public:
    static constexpr UINT templateNumber = 173;

    // The veil always has no parent; the framework chooses the owner of the modal run.
    explicit CCleanCacheDlg(CWnd* parent = nullptr);
    // Stops the worker after the entry at hand and waits for it to end.
    ~CCleanCacheDlg() override;

    const MessageMap& GetMessageMap() const override;

    // Run on the worker thread. The first deletes the URL-cache entries that carry the cookie flag (true) or
    // those that do not (false); the second everything below an absolute folder, which itself stays.
    void DeleteUrlCacheEntries(bool cookieEntries);
    void DeleteFolderContents(const std::u16string& folder);

    CBitmap background;
    CStatic statusText;
    std::uint32_t dotCount = 0;
    LayeredWindowSkin skin;
    CBrush keyBrush;
    COLORREF colorKey = 0;
    HANDLE workerThread = nullptr;
    std::atomic<bool> cancelRequested{false};
    // The window the worker closes when it is done, fixed before it starts: m_hWnd changes on this thread.
    HWND workerWindow = nullptr;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnClose();
    void StartWorker();
};

// The worker's thread procedure; its argument is the dialog.
unsigned CleanCacheThread(void* dialog);
