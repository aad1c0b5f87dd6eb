// Modules and their resources, looked up by name and number at run time, as the launcher's code expects.
#pragma once

#include "platform/contract/win_types.h"

#include <cstdint>
#include <string>
#include <vector>

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;
using FARPROC = void (*)();

HMODULE LoadLibraryW(const char16_t* name);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);

// The program's own resource module.
HINSTANCE AfxGetResourceHandle();
inline const char16_t* MAKEINTRESOURCEW(int number) {
    return reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(static_cast<WORD>(number)));
}
HRSRC FindResourceW(HMODULE module, const char16_t* name, const char16_t* type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
void* LockResource(HGLOBAL loaded);

namespace platform {

// Tests make a library unavailable, as on a system that lacks it.
void SetLibraryAvailable(const std::u16string& name, bool available);

enum class ResourceType;
// Tests replace a resource's bytes (an empty list hides it) and put the program's own back.
void OverrideResource(ResourceType type, int number, std::vector<std::uint8_t> bytes);
void RestoreResources();

} // namespace platform
