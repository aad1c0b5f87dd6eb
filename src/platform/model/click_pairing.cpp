/*
 * Compares each press with the stored single one, which a completed pair clears.
 */
#include "platform/model/click_pairing.h"

#include <cstdlib>

namespace platform {

bool ClickPairing::Press(std::uint32_t time, POINT point, DoubleClickLimits limits) {
    // Unsigned subtraction survives the clock wrapping: 5 - 4294967290 gives 11 milliseconds.
    const bool paired = single && time - single->time <= limits.milliseconds &&
                        std::abs(point.x - single->point.x) <= limits.distance &&
                        std::abs(point.y - single->point.y) <= limits.distance;
    if (paired)
        single.reset();
    else
        single = Single{time, point};
    return paired;
}

} // namespace platform
