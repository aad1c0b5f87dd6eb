// What the layers above the platform keep for its life (the framework's window objects, the hosting's
// external object, the skin's layered-window functions): one object of each type, made on first use. The
// platform cannot name these types, so it holds them by type. The UI thread's alone.
#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace platform {

class UpperState {
public:
    UpperState() = default;
    ~UpperState();
    UpperState(const UpperState&) = delete;
    UpperState& operator=(const UpperState&) = delete;

    template <class T> T& Get() {
        for (Entry& entry : entries)
            if (entry.type == typeid(T))
                // The type was checked: the entry of T holds exactly a Holder<T>.
                return static_cast<Holder<T>&>(*entry.held).value;
        // Made before it is listed: its constructor may ask for others.
        auto holder = std::make_unique<Holder<T>>();
        T& value = holder->value;
        entries.push_back({typeid(T), std::move(holder)});
        return value;
    }

private:
    struct Held {
        virtual ~Held() = default;
    };
    template <class T> struct Holder final : Held { T value; };
    struct Entry {
        std::type_index type;
        std::unique_ptr<Held> held;
    };

    std::vector<Entry> entries; // oldest first
};

} // namespace platform
