// What the news fuzz targets work in: the news folder, a private data home
// below a temporary folder of the process, three levels down so that a path climbing
// out of the news folder still lands where the target sees it (in memory
// where the system offers it: a long run makes and removes millions of
// files); and the page the news handler answers, at the end of a socket.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "socket_editor.h"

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

static const char* temporary_parent()
{
    struct stat memory;
    bool in_memory = stat("/dev/shm", &memory) == 0 && S_ISDIR(memory.st_mode) && access("/dev/shm", W_OK) == 0;
    return in_memory ? "/dev/shm" : "/tmp";
}

static const char folder_prefix[] = "vmo-news-fuzz-";

// A run that ends on its time limit exits without running atexit: the
// folders of processes that are gone (or of an earlier process with this
// one's id) are removed by the next run.
static void remove_folders_of_ended_runs(const char* parent)
{
    DIR* dir = opendir(parent);
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        if (strncmp(entry->d_name, folder_prefix, sizeof folder_prefix - 1) != 0)
            continue;
        long pid = strtol(entry->d_name + sizeof folder_prefix - 1, nullptr, 10);
        if (pid == getpid() || (pid > 0 && kill((pid_t)pid, 0) != 0 && errno == ESRCH)) {
            std::string path = std::string(parent) + "/" + entry->d_name;
            nftw(path.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
        }
    }
    closedir(dir);
}

// Made once per process, named by its id, removed when it exits.
static inline news_data_home news_data_home_create()
{
    const char* parent = temporary_parent();
    remove_folders_of_ended_runs(parent);
    std::string pattern = std::string(parent) + "/" + folder_prefix + std::to_string(getpid());
    if (mkdir(pattern.c_str(), 0700) != 0)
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

// The news handler's replies, sent to the page through the editor as its
// dispatcher sends them.
static inline void news_fuzz_reply(void* e, const char* text)
{
    editor_send_message((editor*)e, text);
}

struct news_fuzz_world {
    news_data_home home;
    socket_editor page;
};

// Made on the first call, for the whole run.
static inline news_fuzz_world& news_fuzz_world_get()
{
    static news_fuzz_world w;
    static bool made = false;
    if (!made) {
        w.home = news_data_home_create();
        editor_page_callbacks none = {};
        if (!socket_editor_open(&w.page, none))
            abort();
        made = true;
    }
    return w;
}
