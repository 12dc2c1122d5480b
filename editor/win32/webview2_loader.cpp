#include "webview2_loader.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

// The wide path of file_name in folder (UTF-8), freed with free(); null when
// the folder text is not valid UTF-8.  Wide all the way, so that a folder
// whose name no code page holds still names the file.
static wchar_t* wide_path_in(const char* folder, const wchar_t* file_name)
{
    if (!folder)
        return nullptr;
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, folder, -1, nullptr, 0);
    if (units <= 0)
        return nullptr;
    size_t name_length = wcslen(file_name);
    wchar_t* path = (wchar_t*)malloc(((size_t)units + 1 + name_length) * sizeof(wchar_t));
    if (!path)
        return nullptr;
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, folder, -1, path, units);
    path[units - 1] = L'\\';
    wmemcpy(path + units, file_name, name_length + 1);
    return path;
}

FARPROC webview2_library_entry(const wchar_t* path, const char* entry_name, HMODULE* library)
{
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return nullptr;
    FARPROC entry = GetProcAddress(module, entry_name);
    if (!entry) {
        FreeLibrary(module);
        return nullptr;
    }
    *library = module;
    return entry;
}

int webview2_loader_open(const char* binary_dir, HMODULE* library, create_environment_with_options_fn* entry)
{
    wchar_t* path = wide_path_in(binary_dir, L"WebView2Loader.dll");
    if (!path)
        return -1;
    FARPROC proc = webview2_library_entry(path, "CreateCoreWebView2EnvironmentWithOptions", library);
    free(path);
    if (!proc)
        return -1;
    *entry = (create_environment_with_options_fn)(void*)proc;
    return 0;
}

wchar_t* webview2_page_path(const char* resources_dir)
{
    return wide_path_in(resources_dir, L"index.html");
}
