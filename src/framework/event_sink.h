// Typed event sink maps: each entry names a control, a browser event by its dispatch id and a member function
// taking that event's parameters.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <functional>
#include <initializer_list>
#include <vector>

class CWnd;

inline constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
inline constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252;
inline constexpr DISPID DISPID_ONFULLSCREEN = 258;
inline constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;

// What the browser control passes with its events; Cancel only for BeforeNavigate2.
struct BrowserEventArgs {
    IDispatch* pDisp = nullptr;
    VARIANT* url = nullptr;
    VARIANT* flags = nullptr;
    VARIANT* targetFrameName = nullptr;
    VARIANT* postData = nullptr;
    VARIANT* headers = nullptr;
    BOOL* cancel = nullptr;
    VARIANT_BOOL fullScreen = VARIANT_FALSE; // OnFullScreen only
};

struct EventSinkEntry {
    int controlId = 0;
    DISPID dispid = 0;
    std::function<void(CWnd&, BrowserEventArgs&)> invoke;
};

class EventSinkMap {
public:
    EventSinkMap(std::initializer_list<EventSinkEntry> ownEntries) : entries(ownEntries) {}
    // Runs the entry for the control and event; false when there is none.
    bool Fire(CWnd& container, int controlId, DISPID dispid, BrowserEventArgs& args) const;
    bool Empty() const { return entries.empty(); }

private:
    std::vector<EventSinkEntry> entries;
};

// DocumentComplete and NavigateComplete2: the frame's object and the address.
template <class T>
EventSinkEntry OnBrowserEvent(int controlId, DISPID dispid, void (T::*handler)(IDispatch*, VARIANT*)) {
    return {controlId, dispid, [handler](CWnd& window, BrowserEventArgs& args) {
                (static_cast<T&>(window).*handler)(args.pDisp, args.url);
            }};
}

// OnFullScreen: whether the page is now full screen.
template <class T> EventSinkEntry OnBrowserEvent(int controlId, DISPID dispid, void (T::*handler)(BOOL)) {
    return {controlId, dispid, [handler](CWnd& window, BrowserEventArgs& args) {
                (static_cast<T&>(window).*handler)(args.fullScreen != VARIANT_FALSE);
            }};
}

// BeforeNavigate2: the address, flags, target frame, post data, headers and the Cancel flag.
template <class T>
EventSinkEntry OnBrowserEvent(int controlId, DISPID dispid,
                              void (T::*handler)(IDispatch*, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*,
                                                 BOOL*)) {
    return {controlId, dispid, [handler](CWnd& window, BrowserEventArgs& args) {
                (static_cast<T&>(window).*handler)(args.pDisp, args.url, args.flags, args.targetFrameName,
                                                   args.postData, args.headers, args.cancel);
            }};
}
