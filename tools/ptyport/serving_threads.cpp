/*
 * Runs a copy of the serving function on one thread per allowed processor, and waits for those
 * threads to end.
 */
#include "serving_threads.h"

#include <pthread.h>
#include <sched.h>

// The processors this program may run on (at least one entry, -1 when
// they cannot be told).
static std::vector<int> usableProcessors()
{
    std::vector<int> cpus;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                cpus.push_back(cpu);
    // The -1 entry still yields one serving thread, left unpinned.
    if (cpus.empty())
        cpus.push_back(-1);
    return cpus;
}

void ServingThreads::start(const std::function<void()>& serve)
{
    // Assigning over or destroying a joinable std::thread would terminate the program.
    join();
    for (int cpu : usableProcessors())
        threads_.emplace_back([serve, cpu] {
            if (cpu >= 0) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                pthread_setaffinity_np(pthread_self(), sizeof one, &one);  // unpinned if refused
            }
            serve();
        });
}

void ServingThreads::join()
{
    // Nothing here stops serve: unless it returns by itself, this blocks forever.
    for (std::thread& t : threads_)
        if (t.joinable())
            t.join();
    threads_.clear();
}
