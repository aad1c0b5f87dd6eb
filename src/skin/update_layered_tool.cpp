#include "skin/update_layered_tool.h"

#include "platform/platform.h"

#include <memory>

namespace {

// Kept for the platform's life: the library handle it holds is the platform's.
struct LayeredTool {
    std::unique_ptr<UpdateLayeredTool> tool;
};

} // namespace

UpdateLayeredTool* UpdateLayeredTool::Instance() {
    std::unique_ptr<UpdateLayeredTool>& kept = platform::Platform::Current().State<LayeredTool>().tool;
    if (kept)
        return kept.get();
    kept.reset(new UpdateLayeredTool());
    kept->user32 = LoadLibraryW(u"User32.DLL");
    if (kept->user32) {
        kept->updateLayeredWindow = reinterpret_cast<UpdateLayeredWindowFunction>(
            GetProcAddress(kept->user32, "UpdateLayeredWindow"));
        kept->setLayeredWindowAttributes = reinterpret_cast<SetLayeredWindowAttributesFunction>(
            GetProcAddress(kept->user32, "SetLayeredWindowAttributes"));
    }
    // Kept also when the library is missing: there is no second attempt.
    return kept.get();
}

UpdateLayeredTool::~UpdateLayeredTool() {
    if (user32)
        FreeLibrary(user32);
}
