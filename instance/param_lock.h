// The one-byte lock between the audio thread and the threads that save and
// restore the state.  The audio thread tries it once and never waits; the
// state threads spin for it, giving the processor away between tries.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

// True when the lock was free and is now held.
static inline bool param_lock_try(uint8_t* lock)
{
    return __atomic_exchange_n(lock, (uint8_t)1, __ATOMIC_ACQUIRE) == 0;
}

static inline void param_lock_spin(uint8_t* lock)
{
    while (!param_lock_try(lock)) {
#ifdef _WIN32
        SwitchToThread();
#else
        sched_yield();
#endif
    }
}

// Released by an exchange too: the flag only ever changes by exchange.
static inline void param_lock_release(uint8_t* lock)
{
    __atomic_exchange_n(lock, (uint8_t)0, __ATOMIC_RELEASE);
}
