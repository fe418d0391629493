#include "PluginLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <filesystem>

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::filesystem::path(std::string(buffer, size_t(n))).parent_path().string();
}

TPluginLibrary::TPluginLibrary(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return;  // names only
    const std::string local = ProgramFolder() + "/" + name;
    if (access(local.c_str(), F_OK) == 0) Handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Handle) return;
    Handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A bare name can still be found through a relative entry of the search path (".", or an
    // empty one); the current folder is never a place to load code from.
    link_map* map = nullptr;
    if (Handle && (dlinfo(Handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name ||
                   map->l_name[0] != '/')) {
        dlclose(Handle);
        Handle = nullptr;
    }
}

TPluginLibrary::~TPluginLibrary() {
    if (Handle) dlclose(Handle);
}

void* TPluginLibrary::Symbol(const char* name) const {
    return Handle ? dlsym(Handle, name) : nullptr;
}
