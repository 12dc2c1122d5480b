/*
 * Creates a uniquely named folder with mkdtemp and later deletes it through directory descriptors
 * rather than paths.
 */
#include "temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

char* temp_folder_create()
{
    const char* temp = getenv("TMPDIR");
    // Only an absolute TMPDIR is used, so the folder never lands relative to the current
    // directory.
    if (!temp || temp[0] != '/')
        temp = "/tmp";
    const char name[] = "/vmo-editor-XXXXXX";
    // sizeof name counts its terminator, so the buffer holds both strings and one trailing zero.
    char* folder = (char*)malloc(strlen(temp) + sizeof name);
    if (!folder)
        return nullptr;
    strcpy(folder, temp);
    strcat(folder, name);
    if (!mkdtemp(folder)) {
        free(folder);
        return nullptr;
    }
    return folder;
}

// Empties the folder open as dir_fd (which this closes), without following
// any link out of it.
static void remove_contents(int dir_fd)
{
    DIR* dir = fdopendir(dir_fd);
    if (!dir) {
        close(dir_fd);
        return;
    }
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        // unlinkat without AT_REMOVEDIR removes any non-directory, links included. When it fails,
        // the entry is opened as a directory, and O_NOFOLLOW keeps a link from being entered.
        if (unlinkat(dir_fd, name, 0) == 0)
            continue;
        int sub = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            remove_contents(sub);
            unlinkat(dir_fd, name, AT_REMOVEDIR);
        }
    }
    closedir(dir);
}

void temp_folder_remove(const char* folder)
{
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        remove_contents(fd);
    rmdir(folder);
}
