// Loading shared libraries at run time and finding their functions by name. The game names a
// library as its data does ("libbzip2.dll"); that name maps to the system library standing in
// for it. Libraries are found by the system's library search only: a name with a folder in it
// is refused, so nothing from the working or mod folder can be loaded as code.
#pragma once

#include <string>
#include <vector>

class IModuleLoader {
public:
    virtual ~IModuleLoader() = default;
    // The loaded module; null when it cannot be loaded.
    virtual void* Load(const char* name) = 0;
    // The address of a symbol of a loaded module; null when it has none of that name.
    virtual void* FindSymbol(void* module, const char* symbol) = 0;
    virtual void Unload(void* module) = 0;
};

// The system names tried, in order, for a library name: "libbzip2.dll" (any case) gives
// "libbz2.so.1.0" then "libbz2.so.1"; another plain name stands for itself; a name with "/"
// or "\" gives none.
std::vector<std::string> SystemLibraryNames(const std::string& name);

// The loader over the system's dynamic linker.
IModuleLoader& GetSystemModuleLoader();
