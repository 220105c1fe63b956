#include "platform/sys/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

bool CSharedLibrary::Open(const char* soname, std::string& error)
{
    soname_ = soname;
    // Every symbol resolved now, so a broken install fails here and not in the middle of a game.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) return true;
    const char* reason = dlerror();
    error = reason != nullptr ? reason : soname_ + ": cannot be loaded";
    return false;
}

void* CSharedLibrary::Symbol(const char* name, std::string& error)
{
    if (handle_ == nullptr) {
        error = soname_ + " is not loaded";
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) error = soname_ + " has no " + name;
    return symbol;
}

}  // namespace platform
