// CPU clocks shared by the benchmark programs.
#pragma once

#include <sys/resource.h>

#include <ctime>

// CPU time of this process, in seconds.
inline double CpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// CPU time of the children this process has waited for, in seconds.
inline double ChildCpuSeconds()
{
    rusage ru;
    getrusage(RUSAGE_CHILDREN, &ru);
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6;
}
