#include "news_path_posix.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "product_identity.h"

static const char vendor_folder[] = "/" VMO_VENDOR_NAME;

// The data folder and what to append to it before the vendor folder; null
// when neither variable gives an absolute path. A relative XDG_DATA_HOME is
// to be ignored, and a relative HOME would put the store wherever the host
// happens to run.
static const char* data_home(const char** below)
{
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        *below = "";
        return xdg;
    }
    const char* home = getenv("HOME");
    if (home && home[0] == '/') {
        *below = "/.local/share";
        return home;
    }
    return nullptr;
}

char* news_build_path(bool directory_only, const char* const* components, int component_count)
{
    const char* below;
    const char* home = data_home(&below);
    if (!home)
        return nullptr;
    int used_count = directory_only ? component_count - 1 : component_count;
    if (used_count < 0)
        return nullptr;

    size_t length = strlen(home) + strlen(below) + strlen(vendor_folder);
    for (int i = 0; i < used_count; ++i) {
        size_t size = strlen(components[i]);
        if (size == 0)
            return nullptr;
        length += 1 + size;
    }
    char* path = (char*)malloc(length + 1);
    if (!path)
        return nullptr;
    char* at = stpcpy(stpcpy(stpcpy(path, home), below), vendor_folder);
    for (int i = 0; i < used_count; ++i) {
        *at++ = '/';
        at = stpcpy(at, components[i]);
    }
    return path;
}

// mkdir also reports "exists" for a file of that name, which is no folder
// to put files in.
static bool folder_exists(const char* path)
{
    struct stat info;
    return errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int news_make_dirs(bool directory_only, const char* const* components, int component_count)
{
    char* path = news_build_path(directory_only, components, component_count);
    if (!path)
        return -1;
    // Every write lands in folders made long ago; one look at the whole path
    // spares a system call per folder above it.
    struct stat info;
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
        free(path);
        return 0;
    }
    int result = 0;
    char* at = path;
    while (*at == '/')
        ++at;
    while (*at) {
        at += strcspn(at, "/");
        // Each prefix of the path in turn, cut off in place.
        char kept = *at;
        *at = 0;
        bool exists = mkdir(path, 0700) == 0 || folder_exists(path);
        *at = kept;
        if (!exists) {
            result = -1;
            break;
        }
        while (*at == '/')
            ++at;
    }
    free(path);
    return result;
}
