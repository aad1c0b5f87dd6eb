#include "platform/model/model.h"

#include "platform/support/current_slot.h"

namespace platform {

Model::CurrentMark::CurrentMark(Model* model) {
    CurrentSlot<Model>::Mark(model);
}

Model::CurrentMark::~CurrentMark() {
    CurrentSlot<Model>::Clear();
}

Model::Model(const DisplayMaker& makeDisplay, ModelHooks given)
    : mark(this), hooks(given), displayOwner(makeDisplay()), display(*displayOwner),
      windows(display.TopLevels(), hooks.defaultProcedure) {
    display.Connect(&reports);
}

Model::~Model() {
    windows.DestroyAll();
    display.Connect(nullptr);
    // The display's parts may still let go of what they registered here (a file in use, a source).
    displayOwner.reset();
}

Model& Model::Current() {
    return CurrentSlot<Model>::Get();
}

bool Model::Exists() {
    return CurrentSlot<Model>::Exists();
}

WindowSystem& Windows() {
    return Model::Current().windows;
}

} // namespace platform
