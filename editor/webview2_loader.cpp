/*
 * Finds what the Windows editor needs to start WebView2: the loader library beside the module with
 * its environment-creating entry point, the page's path as wide text, and a temp file name that
 * reserves the user-data folder's name.
 */
#include "webview2_loader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

int webview2_loader_open(const char* binary_dir, HMODULE* library, create_environment_with_options_fn* entry)
{
    if (!binary_dir)
        return -1;
    // The extra 21 bytes hold the 19-character file name after the folder, plus its terminator.
    size_t size = strlen(binary_dir) + 21;
    char* path = (char*)malloc(size);
    if (!path)
        return -1;
    snprintf(path, size, "%s\\WebView2Loader.dll", binary_dir);
    HMODULE module = LoadLibraryA(path);
    free(path);
    if (!module)
        return -1;
    FARPROC proc = GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions");
    if (!proc) {
        FreeLibrary(module);
        return -1;
    }
    *library = module;
    *entry = (create_environment_with_options_fn)(void*)proc;
    return 0;
}

wchar_t* webview2_page_path(const char* resources_dir)
{
    if (!resources_dir)
        return nullptr;
    // This first call only counts UTF-16 units, terminator included; malformed UTF-8 gives 0 and
    // no path.
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, resources_dir, -1, nullptr, 0);
    if (units <= 0)
        return nullptr;
    wchar_t* path = (wchar_t*)malloc(((size_t)units + 23) * sizeof(wchar_t));
    if (!path)
        return nullptr;
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, resources_dir, -1, path, units);
    wcscat(path, L"\\index.html");
    return path;
}

wchar_t* webview2_reserve_user_data_name(void)
{
    wchar_t folder[MAX_PATH + 2];
    DWORD length = GetTempPathW(MAX_PATH + 2, folder);
    if (length == 0 || length > MAX_PATH + 1)
        return nullptr;
    wchar_t* name = (wchar_t*)malloc((MAX_PATH + 2) * sizeof(wchar_t));
    if (!name)
        return nullptr;
    // Unique value 0 makes the call create the empty file, so the name stays taken until that file
    // is deleted.
    if (!GetTempFileNameW(folder, L"vino", 0, name)) {
        free(name);
        return nullptr;
    }
    return name;
}
