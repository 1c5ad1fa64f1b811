/*
 * Walks the threads listed in /proc/self/task and sets the mask of each, because sched_setaffinity
 * acts on one thread at a time.
 */
#include "platform/affinity.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <sched.h>

#include "platform/exception.h"

namespace Kelmaride::Platform {

void PinProcessToFirstProcessor()
{
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(0, &first);
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) {
        // Id 0 stands for the calling thread.
        if (sched_setaffinity(0, sizeof first, &first) != 0)
            throw Exception(std::string("Cannot pin the process to the first processor: ") + std::strerror(errno));
        return;
    }
    // Remembered instead of thrown at once, so the remaining threads are still tried and the
    // directory gets closed; the last error is the one reported.
    int failure = 0;
    while (const dirent* entry = readdir(tasks)) {
        // Skips "." and ".."; the other names are thread ids.
        if (entry->d_name[0] == '.')
            continue;
        const pid_t tid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
        // A thread may end between the listing and the call.
        if (sched_setaffinity(tid, sizeof first, &first) != 0 && errno != ESRCH)
            failure = errno;
    }
    closedir(tasks);
    if (failure)
        throw Exception(std::string("Cannot pin the process to the first processor: ") + std::strerror(failure));
}

} // namespace Kelmaride::Platform
