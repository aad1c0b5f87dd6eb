// The one object of a kind alive now, for code that reaches it without being handed it (the platform and its
// parts). Marking a second while one is current, or asking while none is, is a fault that ends the program.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

template <class T> class CurrentSlot {
public:
    static void Mark(T* instance) {
        if (slot.load()) {
            std::fputs("yunzhan: a second platform while one runs\n", stderr);
            std::abort();
        }
        slot = instance;
    }
    static void Clear() { slot = nullptr; }
    static T& Get() {
        T* running = slot.load();
        if (!running) {
            std::fputs("yunzhan: the platform was used before it was made or after it was gone\n", stderr);
            std::abort();
        }
        return *running;
    }
    static bool Exists() { return slot.load() != nullptr; }

private:
    // Read by other threads too (a worker posting to the loop).
    static inline std::atomic<T*> slot{nullptr};
};

} // namespace platform
