#include "module_folders.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

// The wide text as a malloc'd UTF-8 string with room for `extra` more bytes
// after its terminator; null on failure.
static char* utf8_from_wide(const wchar_t* wide, size_t extra)
{
    int utf8_len = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (utf8_len <= 0)
        return nullptr;
    char* utf8 = (char*)malloc((size_t)utf8_len + extra);
    if (utf8 != nullptr && WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, utf8_len, nullptr, nullptr) != utf8_len) {
        free(utf8);
        utf8 = nullptr;
    }
    return utf8;
}

int module_folders_from_path(wchar_t* path, char** module_dir, char** resources_dir)
{
    wchar_t* file_sep = wcsrchr(path, L'\\');
    if (file_sep == nullptr)
        return -1;
    *file_sep = L'\0';
    char* dir = utf8_from_wide(path, 0);
    if (dir == nullptr)
        return -1;

    // The resources folder is a sibling of the module's folder.  A module in
    // a drive's root folder has no folder above; its own stands in for it.
    wchar_t* dir_sep = wcsrchr(path, L'\\');
    if (dir_sep != nullptr)
        *dir_sep = L'\0';
    static const char resources[] = "\\Resources";
    char* res = utf8_from_wide(path, sizeof resources - 1);
    if (res == nullptr) {
        free(dir);
        return -1;
    }
    memcpy(res + strlen(res), resources, sizeof resources);

    *module_dir = dir;
    *resources_dir = res;
    return 0;
}
