#include "module_entry.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "module_folders.h"

int32_t module_attach_count = 0;
char* module_dir = nullptr;
char* resources_dir = nullptr;

// The module file's absolute path, malloc'd.  The loader knows it as the host
// named it, perhaps relative to a working folder that has changed since, or
// through a link: the real file is where its bundle's Resources lie.
static char* module_path()
{
    Dl_info info;
    if (dladdr((void*)&module_attach_count, &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    char* path = realpath(info.dli_fname, nullptr);
    return path != nullptr ? path : strdup(info.dli_fname);
}

// The host's loading thread, right after it loaded the module and before it
// asks for the factory; never blocks.  A host may enter more than once: the
// entries are counted, and the folders derived at the first.
extern "C" bool ModuleEntry(void*)
{
    if (module_attach_count != 0) {
        ++module_attach_count;
        return true;
    }
    char* path = module_path();
    if (path == nullptr)
        return false;
    int derived = module_folders_from_path(path, &module_dir, &resources_dir);
    free(path);
    if (derived != 0)
        return false;
    ++module_attach_count;
    return true;
}

// The host's thread, before it unloads the module; never blocks.  Hosts may
// call it more often than ModuleEntry: an exit with no entry left to match
// does nothing.
extern "C" bool ModuleExit()
{
    if (module_attach_count == 0)
        return true;
    if (--module_attach_count != 0)
        return true;
    free(resources_dir);
    free(module_dir);
    resources_dir = nullptr;
    module_dir = nullptr;
    return true;
}
