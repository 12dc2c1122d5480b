// What our VST3 test host does differently on Linux: the module is a shared
// object that dlopen loads, after which a host calls its ModuleEntry, and
// ModuleExit before it lets it go; IDs are stored in the order they are
// written.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "vst3_interfaces.h"

typedef void* vst3_test_library;

static const char vst3_test_path_separator = '/';

// The folder this test program sits in, with a trailing slash.
static inline std::string test_program_dir()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    std::string s(path, n > 0 ? (size_t)n : 0);
    return s.substr(0, s.find_last_of('/') + 1);
}

typedef bool (*vst3_module_entry_fn)(void*);
typedef bool (*vst3_module_exit_fn)();

// Null unless the module loads and its entry succeeds.
static inline vst3_test_library vst3_test_library_open(const std::string& path)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    vst3_module_entry_fn entry = (vst3_module_entry_fn)dlsym(library, "ModuleEntry");
    if (entry == nullptr || !entry(library)) {
        dlclose(library);
        return nullptr;
    }
    return library;
}

static inline void* vst3_test_library_symbol(vst3_test_library library, const char* name)
{
    return dlsym(library, name);
}

static inline void vst3_test_library_close(vst3_test_library library)
{
    vst3_module_exit_fn exit = (vst3_module_exit_fn)dlsym(library, "ModuleExit");
    if (exit != nullptr)
        exit();
    dlclose(library);
}

// An ID in the registry form hosts and tools print: its bytes in text order.
static inline vst3_uid vst3_test_uid_from_text(const char* text)
{
    unsigned d[16];
    sscanf(text, "%2x%2x%2x%2x-%2x%2x-%2x%2x-%2x%2x-%2x%2x%2x%2x%2x%2x", &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
           &d[6], &d[7], &d[8], &d[9], &d[10], &d[11], &d[12], &d[13], &d[14], &d[15]);
    vst3_uid u;
    for (int i = 0; i < 16; ++i)
        u.bytes[i] = (char)d[i];
    return u;
}
