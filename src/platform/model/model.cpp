#include "platform/model/model.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Read by other threads too (a worker posting to the loop).
std::atomic<Model*> current{nullptr};

} // namespace

Model::CurrentMark::CurrentMark(Model* model) {
    if (current) {
        std::fputs("yunzhan: a second window model while one runs\n", stderr);
        std::abort();
    }
    current = model;
}

Model::CurrentMark::~CurrentMark() {
    current = nullptr;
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
    Model* running = current.load();
    if (!running) {
        std::fputs("yunzhan: the platform was used before it was made or after it was gone\n", stderr);
        std::abort();
    }
    return *running;
}

bool Model::Exists() {
    return current.load() != nullptr;
}

WindowSystem& Windows() {
    return Model::Current().windows;
}

} // namespace platform
