// The editor's helper program as a child process of the host: started with
// one end of a socket pair as its channel, ended and reaped without ever
// waiting unbounded, and never confused with another process that reuses
// its id.
#pragma once

#include <sys/types.h>

struct helper_process {
    pid_t pid;   // 0 once reaped
    int pidfd;   // -1 when the system offers none
    int channel; // our end: non-blocking, close-on-exec
};

// Starts program with argv (argv[0] first, null-terminated) in a process
// group of its own, its end of the channel as descriptor 3, the default
// signal dispositions and an empty signal mask. 0, or -1 with nothing left.
int helper_start(helper_process* helper, const char* program, char* const* argv);

// Whether the helper has ended; reaps it when it has. Never blocks.
bool helper_has_ended(helper_process* helper);

// Waits up to timeout_ms for the helper to end by itself, then kills its
// process group; reaps it either way.
void helper_end(helper_process* helper, int timeout_ms);
