#include "platform/upper_state.h"

namespace platform {

UpperState::~UpperState() {
    // The newest first, as statics go; one made while another goes is listed again and goes in its turn.
    while (!entries.empty()) {
        std::unique_ptr<Held> last = std::move(entries.back().held);
        entries.pop_back();
        last.reset();
    }
}

} // namespace platform
