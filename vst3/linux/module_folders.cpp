#include "module_folders.h"

#include <cstdlib>
#include <cstring>

int module_folders_from_path(char* path, char** module_dir, char** resources_dir)
{
    char* file_sep = strrchr(path, '/');
    if (file_sep == nullptr)
        return -1;
    // A module in the root folder is held by "/", not by an empty name.
    char* dir = file_sep == path ? strdup("/") : strndup(path, (size_t)(file_sep - path));
    if (dir == nullptr)
        return -1;

    // The resources folder is a sibling of the module's folder.  The root
    // folder has no folder above; it stands in for one.  A relative path
    // (the loader's own, when the file could not be found again) stays
    // relative.
    *file_sep = '\0';
    char* dir_sep = strrchr(path, '/');
    size_t parent_len = dir_sep == nullptr ? 0 : (size_t)(dir_sep - path);
    const char* resources = dir_sep == nullptr && path[0] != '\0' ? "Resources" : "/Resources";
    size_t resources_size = strlen(resources) + 1;
    char* res = (char*)malloc(parent_len + resources_size);
    if (res == nullptr) {
        free(dir);
        return -1;
    }
    memcpy(res, path, parent_len);
    memcpy(res + parent_len, resources, resources_size);

    *module_dir = dir;
    *resources_dir = res;
    return 0;
}
