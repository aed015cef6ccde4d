/* The system-wide monotonic clock, which a child and its parent read alike, and a sleep. */
#pragma once

#include <stdint.h>

#if defined(_WIN32)
/* The clock and the sleep only: none of the window API's macros (PostMessage...). */
#define WIN32_LEAN_AND_MEAN
#define NOUSER
#define NOGDI
#include <windows.h>

static inline int64_t MonotonicNs(void)
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return (int64_t)((double)count.QuadPart * 1e9 / (double)frequency.QuadPart);
}

static inline void SleepMs(int ms)
{
    Sleep((DWORD)ms);
}
#else
#include <time.h>

static inline int64_t MonotonicNs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static inline void SleepMs(int ms)
{
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}
#endif
