// Any bytes as the page's news requests, one after another (each ends at a
// NUL), from a news folder that starts empty: no crash, every answer to the
// page is a whole "kestaV1" message, and nothing is written but the news
// store's own files: "kesta-system", "kesta-news" and "<name>/latest"
// inside the news folder, nothing outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <string>

#include "news_fuzz_world.h"
#include "news_messages.h"

// Aborts when folder holds anything but name.
static void check_only_entry(const std::string& folder, const char* name)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        abort();
    while (dirent* entry = readdir(dir))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0 && strcmp(entry->d_name, name) != 0)
            abort();
    closedir(dir);
}

static size_t base_length;

// Removes what a run left, checking that each entry is one the store makes.
static int remove_checked(const char* path, const struct stat*, int type, struct FTW* at)
{
    if (at->level == 0)
        return 0;
    const char* name = path + at->base;
    bool folder = type == FTW_DP;
    bool known = at->level == 1 ? folder || strcmp(name, "kesta-system") == 0 || strcmp(name, "kesta-news") == 0
                                : at->level == 2 && !folder && strcmp(name, "latest") == 0;
    if (!known || strlen(path) <= base_length || remove(path) != 0)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    news_fuzz_world& w = news_fuzz_world_get();
    socket_editor_reset(&w.page);
    std::string requests((const char*)data, size);
    for (size_t start = 0; start <= requests.size();) {
        size_t end = requests.find('\0', start);
        if (end == std::string::npos)
            end = requests.size();
        news_handle_message(requests.c_str() + start, news_fuzz_reply, w.page.e);
        start = end + 1;
    }

    std::string shown = socket_editor_take(&w.page);
    for (size_t start = 0; start < shown.size();) {
        size_t end = shown.find('\0', start);
        if (end == std::string::npos || shown.compare(start, 10, "m kestaV1 ") != 0)
            abort();
        start = end + 1;
    }

    check_only_entry(w.home.root, "outer");
    check_only_entry(w.home.root + "/outer", "inner");
    check_only_entry(w.home.root + "/outer/inner", "data");
    check_only_entry(w.home.home, "Morvo.PHONICS");
    base_length = w.home.base.size();
    if (nftw(w.home.base.c_str(), remove_checked, 8, FTW_DEPTH | FTW_PHYS) != 0)
        abort();
    return 0;
}
