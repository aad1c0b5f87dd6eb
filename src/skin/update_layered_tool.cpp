#include "skin/update_layered_tool.h"

namespace {

UpdateLayeredTool* instance = nullptr;

} // namespace

UpdateLayeredTool* UpdateLayeredTool::Instance() {
    if (instance)
        return instance;
    auto* tool = new UpdateLayeredTool();
    tool->user32 = LoadLibraryW(u"User32.DLL");
    if (tool->user32) {
        tool->updateLayeredWindow = reinterpret_cast<UpdateLayeredWindowFunction>(
            GetProcAddress(tool->user32, "UpdateLayeredWindow"));
        tool->setLayeredWindowAttributes = reinterpret_cast<SetLayeredWindowAttributesFunction>(
            GetProcAddress(tool->user32, "SetLayeredWindowAttributes"));
    }
    // Kept also when the library is missing: there is no second attempt.
    instance = tool;
    return instance;
}

UpdateLayeredTool::~UpdateLayeredTool() {
    if (user32)
        FreeLibrary(user32);
}
