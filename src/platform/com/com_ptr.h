// Holds one reference to a component object and releases it when it goes.
#pragma once

#include "platform/com/unknown.h"

#include <utility>

template <typename Interface> class ComPtr {
public:
    ComPtr() = default;
    // Takes a reference of its own.
    explicit ComPtr(Interface* object) : pointer(object) {
        if (pointer)
            pointer->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.pointer) {}
    ComPtr(ComPtr&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(pointer, other.pointer);
        return *this;
    }
    ~ComPtr() {
        if (pointer)
            pointer->Release();
    }

    // Adopts a reference the caller already holds, as handed out by QueryInterface.
    static ComPtr Adopt(Interface* object) {
        ComPtr held;
        held.pointer = object;
        return held;
    }

    Interface* Get() const { return pointer; }
    Interface* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }

private:
    Interface* pointer = nullptr;
};
