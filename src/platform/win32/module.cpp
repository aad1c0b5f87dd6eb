/*
 * Answers the module and resource calls from tables inside the program. One library, user32.dll,
 * can be loaded, and it offers the two layered-window functions. A resource goes from
 * FindResourceW through LoadResource to LockResource as one and the same record, which views the
 * bytes without owning them. Overrides and unavailable names are kept in the current Win32State
 * and are consulted before the built-in answers.
 */
#include "platform/win32/module.h"

#include "platform/model/model.h"
#include "platform/resources/resource_table.h"
#include "platform/win32/layered.h"
#include "platform/win32/module_state.h"
#include "platform/win32/win32_state.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>

struct HMODULE__ {
    std::u16string name;
};

struct HRSRC__ {
    std::span<const std::uint8_t> bytes;
};

namespace {

HMODULE__ programModule{u"yunzhan"};
HMODULE__ user32Module{u"user32.dll"};

std::u16string Lower(std::u16string_view name) {
    std::u16string lower(name);
    // Only ASCII letters are folded, as tolower is defined just for small values; other characters
    // must match exactly.
    for (char16_t& c : lower)
        if (c < 128)
            c = char16_t(std::tolower(int(c)));
    return lower;
}

std::map<std::pair<int, int>, std::vector<std::uint8_t>>& Overrides() {
    return platform::Win32State::Current().module.overrides;
}

std::set<std::u16string>& Unavailable() {
    return platform::Win32State::Current().module.unavailable;
}

std::optional<platform::ResourceType> TypeFromName(const char16_t* type) {
    // A value below 0x10000 is a number carried in the pointer, as MAKEINTRESOURCEW makes it, and
    // must not be read as text.
    if (reinterpret_cast<std::uintptr_t>(type) < 0x10000) {
        switch (reinterpret_cast<std::uintptr_t>(type)) {
        case 2:
            return platform::ResourceType::Bitmap;
        case 3:
        case 14:
            return platform::ResourceType::Icon;
        default:
            return std::nullopt;
        }
    }
    if (std::u16string_view(type) == u"PNG")
        return platform::ResourceType::Png;
    return std::nullopt;
}

} // namespace

HMODULE LoadLibraryW(const char16_t* name) {
    if (!name)
        return nullptr;
    const std::u16string lower = Lower(name);
    if (Unavailable().count(lower))
        return nullptr;
    return lower == u"user32.dll" ? &user32Module : nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (module != &user32Module || !name)
        return nullptr;
    const std::string_view wanted(name);
    // The cast loses the signature, so the caller has to cast back to the function's exact type
    // before calling.
    if (wanted == "UpdateLayeredWindow")
        return reinterpret_cast<FARPROC>(&UpdateLayeredWindow);
    if (wanted == "SetLayeredWindowAttributes")
        return reinterpret_cast<FARPROC>(&SetLayeredWindowAttributes);
    return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
    return module == &user32Module ? TRUE : FALSE;
}

HINSTANCE AfxGetResourceHandle() {
    return &programModule;
}

HRSRC FindResourceW(HMODULE module, const char16_t* name, const char16_t* type) {
    const auto number = reinterpret_cast<std::uintptr_t>(name);
    const std::optional<platform::ResourceType> kind = TypeFromName(type);
    // Resources are found by number alone; a name that is a real string pointer is refused.
    if (module != &programModule || number >= 0x10000 || !kind)
        return nullptr;
    std::optional<std::span<const std::uint8_t>> bytes;
    if (auto replaced = Overrides().find({int(*kind), int(number)}); replaced != Overrides().end()) {
        // An empty override hides the resource, so the built-in bytes are not tried.
        if (replaced->second.empty())
            return nullptr;
        bytes = std::span<const std::uint8_t>(replaced->second);
    } else {
        bytes = platform::FindResourceBytes(*kind, int(number));
    }
    if (!bytes)
        return nullptr;
    // One record for each type and number: finding a resource again returns the same handle and
    // points it at the current bytes. Bytes of an override last until it is replaced or
    // RestoreResources clears it.
    std::unique_ptr<HRSRC__>& entry = platform::Win32State::Current().module.found[{int(*kind), number}];
    if (!entry)
        entry = std::make_unique<HRSRC__>();
    entry->bytes = *bytes;
    return entry.get();
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? DWORD(resource->bytes.size()) : 0;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    // The record itself serves as the loaded handle, which LockResource casts back. It is no block
    // of GlobalAlloc, so GlobalLock would not find it.
    return resource;
}

void* LockResource(HGLOBAL loaded) {
    auto* resource = static_cast<HRSRC__*>(loaded);
    // The const is cast away to fit the call's type; the bytes are for reading.
    return resource ? const_cast<std::uint8_t*>(resource->bytes.data()) : nullptr;
}

namespace platform {

ModuleState::ModuleState() = default;

ModuleState::~ModuleState() = default;

void OverrideResource(ResourceType type, int number, std::vector<std::uint8_t> bytes) {
    Overrides()[{int(type), number}] = std::move(bytes);
}

void RestoreResources() {
    Overrides().clear();
}

void SetLibraryAvailable(const std::u16string& name, bool available) {
    if (available)
        Unavailable().erase(Lower(name));
    else
        Unavailable().insert(Lower(name));
}

} // namespace platform
