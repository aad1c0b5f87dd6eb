// The web-process entry: every frame of every page gets window.external, answered by this process's own
// external object; each read of window.external is reported to the launcher.

#include "browser/imp_idispatch.h"
#include "platform/support/glib_ptr.h"
#include "protocol/external_messages.h"
#include "webext/external_object.h"

#include <webkit2/webkit-web-extension.h>

namespace {

CImpIDispatch& WebProcessExternal() {
    static CImpIDispatch external;
    return external;
}

// Looks the page up by id at send time: the script world may outlive the page object.
void TellLauncherOfRead(WebKitWebExtension* extension, guint64 pageId) {
    WebKitWebPage* page = webkit_web_extension_get_page(extension, pageId);
    if (!page)
        return;
    WebKitUserMessage* message = webkit_user_message_new(getExternalMessageName, nullptr);
    webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
}

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer data) {
    auto* extension = static_cast<WebKitWebExtension*>(data);
    auto context = platform::AdoptGObject(webkit_frame_get_js_context_for_script_world(frame, world));
    if (!context)
        return;
    const guint64 pageId = webkit_web_page_get_id(page);
    DefineWindowExternal(context.get(), &WebProcessExternal(),
                         [extension, pageId] { TellLauncherOfRead(extension, pageId); });
}

} // namespace

// WebKit finds the extension by this name.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize( // NOLINT(readability-identifier-naming)
    WebKitWebExtension* extension) {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(OnWindowObjectCleared), extension);
}
