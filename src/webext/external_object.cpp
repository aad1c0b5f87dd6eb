#include "webext/external_object.h"

#include "platform/com/variant.h"
#include "platform/support/glib_ptr.h"
#include "platform/support/text.h"

#include <string>

namespace {

constexpr char className[] = "External";

// The one value type the external object produces is a string; anything else reads as undefined.
JSCValue* ScriptValueFromVariant(JSCContext* context, const VARIANT& value) {
    if (value.vt == VT_BSTR)
        return jsc_value_new_string(
            context,
            platform::Utf16ToUtf8(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal))).c_str());
    return jsc_value_new_undefined(context);
}

JSCValue* GetProperty(JSCClass*, JSCContext* context, gpointer instance, const char* name) {
    return ReadExternalProperty(context, static_cast<IDispatch*>(instance), name);
}

gboolean HasProperty(JSCClass*, JSCContext*, gpointer instance, const char* name) {
    std::u16string wideName = platform::Utf8ToUtf16(name);
    LPOLESTR names[] = {wideName.data()};
    DISPID dispId = DISPID_UNKNOWN;
    return SUCCEEDED(
        static_cast<IDispatch*>(instance)->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispId));
}

// Pages may not add, change or remove anything on the external object.
gboolean RefuseSet(JSCClass*, JSCContext*, gpointer, const char*, JSCValue*) {
    return TRUE;
}
gboolean RefuseDelete(JSCClass*, JSCContext*, gpointer, const char*) {
    return TRUE;
}

JSCClassVTable externalVTable = {GetProperty, RefuseSet, HasProperty, RefuseDelete, nullptr,
                                 nullptr,     nullptr,   nullptr,     nullptr};

void ReleaseInstance(gpointer instance) {
    static_cast<IDispatch*>(instance)->Release();
}

// The getter keeps the object in a script closure, so the collector sees it: a native holder of the object
// would keep the whole window alive through the context it refers to.
constexpr char defineExternal[] = R"((function (external, notice) {
    Object.defineProperty(globalThis, "external", {
        get: function () { notice(); return external; },
        configurable: true,
        enumerable: true
    });
}))";

void NoticeRead(gpointer data) {
    (*static_cast<ExternalReadNotice*>(data))();
}

void DeleteNotice(gpointer data) {
    delete static_cast<ExternalReadNotice*>(data);
}

} // namespace

JSCValue* ReadExternalProperty(JSCContext* context, IDispatch* dispatch, const char* name) {
    std::u16string wideName = platform::Utf8ToUtf16(name);
    LPOLESTR names[] = {wideName.data()};
    DISPID dispId = DISPID_UNKNOWN;
    if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispId)))
        return nullptr;
    DISPPARAMS noArguments;
    ScopedVariant result;
    dispatch->Invoke(dispId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &noArguments, result.Get(),
                     nullptr, nullptr);
    return ScriptValueFromVariant(context, *result);
}

void DefineWindowExternal(JSCContext* context, IDispatch* dispatch, ExternalReadNotice onRead) {
    void* held = nullptr;
    if (FAILED(dispatch->QueryInterface(IID_IDispatch, &held)))
        return;
    JSCClass* externalClass =
        jsc_context_register_class(context, className, nullptr, &externalVTable, ReleaseInstance);
    auto external = platform::AdoptGObject(jsc_value_new_object(context, held, externalClass));
    auto notice = platform::AdoptGObject(jsc_value_new_function(context, "notice", G_CALLBACK(NoticeRead),
                                                                new ExternalReadNotice(std::move(onRead)),
                                                                DeleteNotice, G_TYPE_NONE, 0));
    auto define = platform::AdoptGObject(jsc_context_evaluate(context, defineExternal, -1));
    auto done = platform::AdoptGObject(jsc_value_function_call(define.get(), JSC_TYPE_VALUE, external.get(),
                                                               JSC_TYPE_VALUE, notice.get(), G_TYPE_NONE));
    // A failed definition leaves the page without the object rather than with an exception of ours.
    jsc_context_clear_exception(context);
}
