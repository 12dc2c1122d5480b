// Installs the built VST3 bundle the way a user does, into a temporary
// folder of its own: the module file in Contents\x86_64-win, the editor's
// page in Contents\Resources, and (when given) "WebView2Loader.dll" beside
// the module.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <stdio.h>

#include <string>

struct vst3_install {
    std::wstring root;           // the temporary folder holding everything
    std::wstring module_folder;  // ...\Contents\x86_64-win
    std::wstring module_file;
};

static inline std::wstring vst3_install_folder_of(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

static inline void vst3_install_delete_tree(const std::wstring& folder)
{
    std::wstring from = folder;
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    SHFileOperationW(&op);
}

static inline bool vst3_install_copy_files(const std::wstring& from, const std::wstring& to)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ok = ok && CopyFileW((from + L"\\" + found.cFileName).c_str(), (to + L"\\" + found.cFileName).c_str(), FALSE);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

// Copies the loader (the test double) beside the installed module.
static inline bool vst3_install_loader(const vst3_install& install, const std::wstring& loader_file)
{
    return CopyFileW(loader_file.c_str(), (install.module_folder + L"\\WebView2Loader.dll").c_str(), FALSE) != 0;
}

// built_module: the module file inside the bundle the build assembled.
// The folder's name carries tag, the process id and a serial number.
static inline bool vst3_install_bundle(const std::wstring& built_module, const wchar_t* tag, vst3_install& install)
{
    static int serial = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[96];
    swprintf(name, 96, L"vmo-%ls-%lu-%d", tag, GetCurrentProcessId(), ++serial);
    install.root = std::wstring(temp) + name;
    vst3_install_delete_tree(install.root);
    std::wstring bundle = install.root + L"\\morvo-vellomarquin-overdrive.vst3";
    install.module_folder = bundle + L"\\Contents\\x86_64-win";
    install.module_file = install.module_folder + L"\\morvo-vellomarquin-overdrive.vst3";
    for (const std::wstring& folder : {install.root, bundle, bundle + L"\\Contents", install.module_folder,
                                       bundle + L"\\Contents\\Resources"}) {
        if (!CreateDirectoryW(folder.c_str(), NULL))
            return false;
    }
    std::wstring built_contents = vst3_install_folder_of(vst3_install_folder_of(built_module));
    return CopyFileW(built_module.c_str(), install.module_file.c_str(), FALSE) &&
           vst3_install_copy_files(built_contents + L"\\Resources", bundle + L"\\Contents\\Resources");
}
