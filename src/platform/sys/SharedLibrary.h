#pragma once
// CSharedLibrary: a library the build found but the program maps only when a run first needs
// it (the sound and network stacks pull in dozens of libraries and run their constructors, which
// a run without sound or network should not pay for at start). Opened by its soname, looked up
// by function name; never unloaded, since its threads and exit handlers may outlive any owner.
//
// Threads: Open and Bind from one thread at a time; the functions bound may be called from any.
#include <string>

namespace platform {

class CSharedLibrary {
public:
    // False, with the loader's reason in `error`, when the library cannot be mapped.
    bool Open(const char* soname, std::string& error);

    // Points `function` at the library's `name`; false, with both names in `error`, when the
    // library lacks it (an older version than the one built against).
    template <typename Function>
    bool Bind(Function*& function, const char* name, std::string& error)
    {
        function = reinterpret_cast<Function*>(Symbol(name, error));
        return function != nullptr;
    }

private:
    void* Symbol(const char* name, std::string& error);

    void* handle_ = nullptr;
    std::string soname_;
};

// The one table of functions of type Library, filled by its Load(std::string& error) on the first
// call from any thread; null ever after, with the reason in `error`, when that failed.
template <typename Library>
const Library* LoadOnce(std::string& error)
{
    struct Loading {
        Library library;
        bool loaded = false;
        std::string error;
    };
    static const Loading once = [] {
        Loading loading;
        loading.loaded = loading.library.Load(loading.error);
        return loading;
    }();
    if (!once.loaded) error = once.error;
    return once.loaded ? &once.library : nullptr;
}

}  // namespace platform
