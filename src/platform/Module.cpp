/*
 * Maps the library name used by the data to system names and gives the dynamic linker each in turn
 * until one loads.
 */
#include "platform/Module.h"

#include <dlfcn.h>
#include <strings.h>

namespace {

struct SLibraryAlias {
    const char* dataName;
    std::vector<std::string> systemNames;
};

const SLibraryAlias kLibraryAliases[] = {
    {"libbzip2.dll", {"libbz2.so.1.0", "libbz2.so.1"}},
};

class CSystemModuleLoader : public IModuleLoader {
public:
    void* Load(const char* name) override {
        if (!name) return nullptr;
        // A refused name yields an empty list, so the loop does not run and the result is null.
        for (const std::string& systemName : SystemLibraryNames(name))
            if (void* module = dlopen(systemName.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
        return nullptr;
    }
    void* FindSymbol(void* module, const char* symbol) override {
        return module && symbol ? dlsym(module, symbol) : nullptr;
    }
    void Unload(void* module) override {
        if (module) dlclose(module);
    }
};

}  // namespace

std::vector<std::string> SystemLibraryNames(const std::string& name) {
    // dlopen treats a name containing a slash as a path and skips the library search; such names
    // stop here.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) return {};
    for (const SLibraryAlias& alias : kLibraryAliases)
        if (strcasecmp(alias.dataName, name.c_str()) == 0) return alias.systemNames;
    return {name};
}

// Built on first use and shared by all callers, who must not delete it.
IModuleLoader& GetSystemModuleLoader() {
    static CSystemModuleLoader loader;
    return loader;
}
