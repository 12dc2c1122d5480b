// Installs the built VST3 bundle the way a user does, into a temporary
// folder of its own: the module file in Contents\x86_64-win, the editor's
// page in Contents\Resources, and (when given) "WebView2Loader.dll" beside
// the module.
#pragma once

#include <windows.h>

#include <stdio.h>

#include <string>

#include "windows_folders.h"

struct vst3_install {
    std::wstring root;           // the temporary folder holding everything
    std::wstring module_folder;  // ...\Contents\x86_64-win
    std::wstring module_file;
};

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
    folder_delete_tree(install.root);
    std::wstring bundle = install.root + L"\\morvo-vellomarquin-overdrive.vst3";
    install.module_folder = bundle + L"\\Contents\\x86_64-win";
    install.module_file = install.module_folder + L"\\morvo-vellomarquin-overdrive.vst3";
    for (const std::wstring& folder : {install.root, bundle, bundle + L"\\Contents", install.module_folder,
                                       bundle + L"\\Contents\\Resources"}) {
        if (!CreateDirectoryW(folder.c_str(), NULL))
            return false;
    }
    std::wstring built_contents = folder_of(folder_of(built_module));
    return CopyFileW(built_module.c_str(), install.module_file.c_str(), FALSE) &&
           folder_copy_files(built_contents + L"\\Resources", bundle + L"\\Contents\\Resources");
}
