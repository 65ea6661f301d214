#pragma once

#include <dlfcn.h>

#include <optional>

namespace quillstead {

// A system library opened on first use instead of linked, its names kept local (RTLD_LOCAL) and never
// closed: what it started (thread pools, runtimes) may outlive any call into it.
class SharedLibrary
{
public:
    explicit SharedLibrary(const char *file)
        : m_handle(dlopen(file, RTLD_NOW | RTLD_LOCAL))
    {
    }

    bool isOpen() const { return m_handle != nullptr; }
    // Why the open failed, as the loader says it; only right after a failed open.
    static const char *error() { return dlerror(); }

    // Points `function` at the library's `name`; false (and null) when it has none.
    template <typename Function>
    bool resolve(Function *&function, const char *name) const
    {
        function = reinterpret_cast<Function *>(dlsym(m_handle, name));
        return function != nullptr;
    }

private:
    void *m_handle;
};

// The table of functions `load` takes from its library, taken once for the life of the process; null
// when the library or one of the functions is missing.
template <typename Table, std::optional<Table> (*load)()>
const Table *loadedOnce()
{
    static const std::optional<Table> table = load();
    return table ? &*table : nullptr;
}

} // namespace quillstead
