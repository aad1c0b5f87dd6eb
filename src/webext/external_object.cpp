#include "webext/external_object.h"

#include "platform/com/variant.h"
#include "webext/gobject_ptr.h"

#include <string>
#include <vector>

namespace {

constexpr char className[] = "External";
constexpr char classKey[] = "yunzhan-external-class";

std::u16string Utf16FromUtf8(const char* text) {
    glong length = 0;
    gunichar2* converted = g_utf8_to_utf16(text, -1, nullptr, &length, nullptr);
    std::u16string result(converted ? std::size_t(length) : 0, u'\0');
    for (glong i = 0; converted && i < length; ++i)
        result[std::size_t(i)] = char16_t(converted[i]);
    g_free(converted);
    return result;
}

std::string Utf8FromBstr(BSTR text) {
    std::vector<gunichar2> units(text, text + SysStringLen(text));
    gchar* converted = g_utf16_to_utf8(units.data(), glong(units.size()), nullptr, nullptr, nullptr);
    std::string result = converted ? converted : "";
    g_free(converted);
    return result;
}

// The one value type the external object produces is a string; anything else reads as undefined.
JSCValue* ScriptValueFromVariant(JSCContext* context, const VARIANT& value) {
    if (value.vt == VT_BSTR)
        return jsc_value_new_string(context, Utf8FromBstr(value.bstrVal).c_str());
    return jsc_value_new_undefined(context);
}

JSCValue* GetProperty(JSCClass*, JSCContext* context, gpointer instance, const char* name) {
    return ReadExternalProperty(context, static_cast<IDispatch*>(instance), name);
}

gboolean HasProperty(JSCClass*, JSCContext*, gpointer instance, const char* name) {
    std::u16string wideName = Utf16FromUtf8(name);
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

// One class per context, registered on first use: a frame's context outlives its navigations.
JSCClass* ExternalClass(JSCContext* context) {
    auto* registered = static_cast<JSCClass*>(g_object_get_data(G_OBJECT(context), classKey));
    if (!registered) {
        registered =
            jsc_context_register_class(context, className, nullptr, &externalVTable, ReleaseInstance);
        g_object_set_data(G_OBJECT(context), classKey, registered);
    }
    return registered;
}

struct ExternalAccessor {
    GObjectPtr<JSCValue> object;
    ExternalReadNotice onRead;
};

JSCValue* GetWindowExternal(gpointer data) {
    auto* accessor = static_cast<ExternalAccessor*>(data);
    if (accessor->onRead)
        accessor->onRead();
    return JSC_VALUE(g_object_ref(accessor->object.get()));
}

void DeleteAccessor(gpointer data) {
    delete static_cast<ExternalAccessor*>(data);
}

} // namespace

JSCValue* ReadExternalProperty(JSCContext* context, IDispatch* dispatch, const char* name) {
    std::u16string wideName = Utf16FromUtf8(name);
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
    auto* accessor = new ExternalAccessor{
        AdoptGObject(jsc_value_new_object(context, held, ExternalClass(context))), std::move(onRead)};
    auto global = AdoptGObject(jsc_context_get_global_object(context));
    // An accessor without a setter: the page reads the object but cannot replace it.
    jsc_value_object_define_property_accessor(
        global.get(), "external",
        JSCValuePropertyFlags(JSC_VALUE_PROPERTY_CONFIGURABLE | JSC_VALUE_PROPERTY_ENUMERABLE),
        JSC_TYPE_VALUE, G_CALLBACK(GetWindowExternal), nullptr, accessor, DeleteAccessor);
    // A failed definition leaves the page without the object rather than with an exception of ours.
    jsc_context_clear_exception(context);
}
