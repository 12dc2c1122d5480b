/*
 * Sets up and inspects the surroundings of a process on Linux for tests. It gives each test a
 * fresh folder under the system's temporary folder and points TMPDIR at it, then puts TMPDIR back
 * on destruction. It scans /proc for other processes whose environment holds a given text, and
 * counts this process's open descriptors. It also polls a condition against a deadline. The outer
 * temporary folder is read once and cached, and a static serial numbers the private folders within
 * the process.
 */
#include "helper_processes.h"

#include <dirent.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "monotonic_clock.h"

namespace fs = std::filesystem;

// The system's temporary folder, before any test changed TMPDIR.
static const std::string& outer_tmpdir()
{
    // Read on the first call and kept from then on. The constructor calls it before its setenv, so
    // later calls still get the outer folder and not a private one.
    static const std::string outer = fs::temp_directory_path().string();
    return outer;
}

private_tmpdir::private_tmpdir()
{
    static int serial = 0;
    // The process ID and serial keep names distinct across processes and within one; for example,
    // process 4242's second folder ends in "vmo-editor-test-4242-2".
    path = outer_tmpdir() + "/vmo-editor-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    // Clears what an earlier run with the same process ID may have left.
    fs::remove_all(path);
    fs::create_directories(path);
    setenv("TMPDIR", path.c_str(), 1);
}

private_tmpdir::~private_tmpdir()
{
    // Always restores the outer folder, not the value before construction, so nested objects do
    // not stack.
    setenv("TMPDIR", outer_tmpdir().c_str(), 1);
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::vector<std::string> private_tmpdir::entries() const
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    return names;
}

std::vector<pid_t> processes_with_environment(const std::string& text)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    while (struct dirent* entry = readdir(proc)) {
        // Non-numeric entries such as "self" parse as 0, which the check below skips.
        pid_t pid = (pid_t)atoi(entry->d_name);
        if (pid <= 0 || pid == getpid())
            continue;
        std::ifstream in(std::string("/proc/") + entry->d_name + "/environ", std::ios::binary);
        // A process that has exited, or whose environment can't be read, gives an empty string and
        // is not counted.
        std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (environment.find(text) != std::string::npos)
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

int open_descriptor_count()
{
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    // One is subtracted for the descriptor the iterator holds open on the folder while it lists
    // it.
    return count - 1;  // the iterator's own
}

bool wait_until(const std::function<bool()>& done, int timeout_ms, const std::function<void()>& step)
{
    // done is tested before the deadline, so it runs at least once even with a zero timeout.
    long long deadline = monotonic_ms() + timeout_ms;
    while (!done()) {
        if (monotonic_ms() > deadline)
            return false;
        if (step)
            step();
        else
            poll(NULL, 0, 10);
    }
    return true;
}
