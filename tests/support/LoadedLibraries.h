#pragma once

#include <link.h>

#include <cstring>

namespace quillstead::test {

// Whether a shared object of this file name is mapped into the process, however it came in (linked,
// opened by a module loader, pulled in by another library).
inline bool libraryLoaded(const char *fileName)
{
    struct Search
    {
        const char *name;
        bool found = false;
    } search{fileName};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *wanted = static_cast<Search *>(data);
            const char *path = info->dlpi_name ? info->dlpi_name : "";
            const char *slash = std::strrchr(path, '/');
            wanted->found = std::strcmp(slash ? slash + 1 : path, wanted->name) == 0;
            return wanted->found ? 1 : 0;
        },
        &search);
    return search.found;
}

} // namespace quillstead::test
