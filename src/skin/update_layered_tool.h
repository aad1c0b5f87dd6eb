// Finds the window manager's two layered-window functions at run time, once for the platform's life.
#pragma once

#include "platform/win32/layered.h"
#include "platform/win32/module.h"

class UpdateLayeredTool {
public:
    using UpdateLayeredWindowFunction = BOOL (*)(HWND, HDC, const POINT*, const SIZE*, HDC, const POINT*,
                                                 COLORREF, const BLENDFUNCTION*, DWORD);
    using SetLayeredWindowAttributesFunction = BOOL (*)(HWND, COLORREF, BYTE, DWORD);

    static UpdateLayeredTool* Instance();
    virtual ~UpdateLayeredTool();

    HMODULE user32 = nullptr;
    UpdateLayeredWindowFunction updateLayeredWindow = nullptr;
    SetLayeredWindowAttributesFunction setLayeredWindowAttributes = nullptr;

private:
    UpdateLayeredTool() = default;
};
