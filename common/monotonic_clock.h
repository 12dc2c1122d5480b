// Milliseconds on the system's monotonic clock (Linux), for deadlines and
// time-outs that a change of the wall clock must neither stretch nor cut.
#pragma once

#include <time.h>

static inline long long monotonic_ms()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}
