// Gives a script world `window.external`: one object whose property reads are answered synchronously by an
// IDispatch (GetIDsOfNames, then a property-get Invoke), and which takes no writes.
#pragma once

#include "platform/com/dispatch.h"

#include <jsc/jsc.h>

#include <functional>

// Called for every read of window.external itself, before the object is handed to the script.
using ExternalReadNotice = std::function<void()>;

// Defines window.external on the context's global object. The object holds one reference to dispatch for as
// long as the script world keeps it.
void DefineWindowExternal(JSCContext* context, IDispatch* dispatch, ExternalReadNotice onRead);

// What a property read of the external object gives the script, or null when the name is unknown (the
// ordinary lookup then goes on, so the script sees undefined).
JSCValue* ReadExternalProperty(JSCContext* context, IDispatch* dispatch, const char* name);
