// Presses paired into double-clicks as the system pairs them: a press close enough in time and place to a
// single press before it completes a double-click, and the press after that starts a new pair. Windows and
// tray icons pair with the same rule and the same setting.
#pragma once

#include "platform/contract/display.h"
#include "platform/contract/win_types.h"

#include <cstdint>
#include <optional>

namespace platform {

class ClickPairing {
public:
    // True when this press completes a double-click.
    bool Press(std::uint32_t time, POINT point, DoubleClickLimits limits);
    // The next press is a single one whatever its time.
    void Reset() { single.reset(); }

private:
    struct Single {
        std::uint32_t time;
        POINT point;
    };
    std::optional<Single> single;
};

} // namespace platform
