// What our VST3 test host does differently on Windows: the module is a DLL
// that LoadLibrary loads (its entry point runs inside the loader), paths
// use backslashes, and IDs are laid out as COM GUIDs.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "vst3_interfaces.h"

typedef HMODULE vst3_test_library;

static const char vst3_test_path_separator = '\\';

// The folder this test program sits in, with a trailing backslash.
static inline std::string test_program_dir()
{
    char path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path, n);
    return s.substr(0, s.find_last_of('\\') + 1);
}

static inline vst3_test_library vst3_test_library_open(const std::string& path)
{
    return LoadLibraryA(path.c_str());
}

// A path with letters outside the system code page needs the wide form.
static inline vst3_test_library vst3_test_library_open(const std::wstring& path)
{
    return LoadLibraryW(path.c_str());
}

static inline void* vst3_test_library_symbol(vst3_test_library library, const char* name)
{
    return (void*)GetProcAddress(library, name);
}

static inline void vst3_test_library_close(vst3_test_library library)
{
    FreeLibrary(library);
}

// An ID in the registry form hosts and tools print, as Windows parses it.
static inline vst3_uid vst3_test_uid_from_text(const char* text)
{
    GUID g = {};
    unsigned d[11];
    sscanf(text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7],
           &d[8], &d[9], &d[10]);
    g.Data1 = d[0];
    g.Data2 = (unsigned short)d[1];
    g.Data3 = (unsigned short)d[2];
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = (unsigned char)d[3 + i];
    vst3_uid u;
    memcpy(u.bytes, &g, sizeof u.bytes);
    return u;
}
