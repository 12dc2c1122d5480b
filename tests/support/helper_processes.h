// What the Linux editor's helper leaves behind: processes, descriptors and
// temporary folders. Each test points TMPDIR at a private folder, which the
// helper and every process it starts carry in their environment, so they
// can be found whoever their parent is by then.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// A fresh private folder made TMPDIR of this process; removed by the destructor.
struct private_tmpdir {
    std::string path;
    private_tmpdir();
    ~private_tmpdir();
    // The names of everything inside it.
    std::vector<std::string> entries() const;
};

// Processes other than this one whose environment holds text.
std::vector<pid_t> processes_with_environment(const std::string& text);

// The open descriptors of this process.
int open_descriptor_count();

// Calls step until done returns true or timeout_ms have passed; each step
// may wait a little itself. A guard against a hang, not a measure of speed.
bool wait_until(const std::function<bool()>& done, int timeout_ms, const std::function<void()>& step);
