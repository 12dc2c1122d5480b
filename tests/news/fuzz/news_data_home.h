// The news folder of a fuzz target: a private data home below a fresh
// temporary folder, three levels down so that a path climbing out of the
// news folder still lands where the target sees it. In memory where the
// system offers it: a long run makes and removes millions of files.
#pragma once

#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct news_data_home {
    std::string root;  // the temporary folder
    std::string home;  // root/outer/inner/data: XDG_DATA_HOME
    std::string base;  // home/Morvo.PHONICS, the news folder
};

static int remove_entry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

static std::string& data_home_root()
{
    static std::string root;
    return root;
}

static void remove_data_home()
{
    nftw(data_home_root().c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
}

// Made once per process, removed when it exits.
static inline news_data_home news_data_home_create()
{
    struct stat memory;
    bool in_memory = stat("/dev/shm", &memory) == 0 && S_ISDIR(memory.st_mode) && access("/dev/shm", W_OK) == 0;
    std::string pattern = std::string(in_memory ? "/dev/shm" : "/tmp") + "/vmo-news-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0]))
        abort();
    news_data_home h;
    h.root = pattern;
    data_home_root() = pattern;
    atexit(remove_data_home);
    h.home = h.root + "/outer/inner/data";
    h.base = h.home + "/Morvo.PHONICS";
    for (const std::string& folder : {h.root + "/outer", h.root + "/outer/inner", h.home, h.base})
        if (mkdir(folder.c_str(), 0700) != 0)
            abort();
    setenv("XDG_DATA_HOME", h.home.c_str(), 1);
    return h;
}
