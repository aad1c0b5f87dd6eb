// The window model's parts in one object: its windows, their message loop, input and cross-thread calls, and
// the display that shows them. The platform holds one; the model's own code reaches it as Model::Current().
#pragma once

#include "platform/contract/display.h"
#include "platform/contract/display_reports.h"
#include "platform/model/input_state.h"
#include "platform/model/loop_state.h"
#include "platform/model/ui_call_state.h"
#include "platform/model/window_system.h"

#include <functional>
#include <memory>

namespace platform {

// What the layer above answers for the model: a window's default answer, and what it forgets of a window
// gone.
struct ModelHooks {
    MessageProcedure defaultProcedure = nullptr;
    void (*windowGone)(HWND window) = nullptr;
};

class Model {
public:
    using DisplayMaker = std::function<std::unique_ptr<Display>()>;

    // Makes the display (the model already current, so the display may use it) and connects it to the
    // reports.
    Model(const DisplayMaker& makeDisplay, ModelHooks hooks);
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // The model alive now; there is at most one at a time.
    static Model& Current();
    static bool Exists();

private:
    // The first member: the model is current from before its first part is made until its last has gone.
    struct CurrentMark {
        explicit CurrentMark(Model* model);
        ~CurrentMark();
    } mark;

public:
    const ModelHooks hooks;
    DisplayReports reports{*this};
    LoopState loop;
    InputState input;
    UiCallState calls;

private:
    std::unique_ptr<Display> displayOwner; // made first among the parts that need it

public:
    Display& display;
    // Last, so that it goes first: windows answer their last messages with everything else still there.
    WindowSystem windows;
};

inline Display& CurrentDisplay() {
    return Model::Current().display;
}

} // namespace platform
