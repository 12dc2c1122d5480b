// A shell command run to its end, as tests run real hosts and tools.
#pragma once

#include <cstdio>
#include <string>

struct command_result {
    int status;          // as pclose reports it; 0 for a clean exit
    std::string output;  // standard output and error together
};

static inline command_result run_command(const std::string& command)
{
    command_result r{-1, ""};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        r.output.append(buffer, n);
    r.status = pclose(p);
    return r;
}
