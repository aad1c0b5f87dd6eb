/*
 * Wraps the Xlib basics the harness needs: opening a connection, counting protocol errors, and
 * translating atoms.
 */
#include "x_display.h"

#include <atomic>
#include <mutex>

namespace desktop {
namespace {

std::atomic<unsigned long> errorCount{0};

int CountError(::Display*, XErrorEvent*) {
    ++errorCount;
    return 0;
}

} // namespace

DisplayConnection OpenDisplay(const std::string& name) {
    static std::once_flag threads;
    // Xlib requires this before its other calls when several threads use it, so it precedes even
    // the error handler.
    std::call_once(threads, [] { XInitThreads(); });
    InstallTolerantErrorHandler();
    return DisplayConnection(XOpenDisplay(name.c_str()));
}

void InstallTolerantErrorHandler() {
    XSetErrorHandler(CountError);
}

unsigned long XErrorCount() {
    return errorCount.load();
}

Atom InternAtom(::Display* display, const char* name) {
    // False means the atom is created if it does not exist yet.
    return XInternAtom(display, name, False);
}

std::string AtomName(::Display* display, Atom atom) {
    // Asking the server for atom 0 would raise a protocol error and raise the count.
    if (atom == None) {
        return {};
    }
    XPtr<char> name(XGetAtomName(display, atom));
    return name ? std::string(name.get()) : std::string();
}

} // namespace desktop
