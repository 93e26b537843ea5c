#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace melvora::testing {

// The CPU time a process has used so far, all its threads together, in nanoseconds as the
// scheduler counts it (/proc/PID/task/TID/schedstat); 0 when the process is gone. A thread that
// has ended meanwhile no longer counts, so the processes measured should keep their threads.
uint64_t CpuNanoseconds(pid_t pid);

// The share of one core, in per cent, that each of `pids` uses while `span` passes.
std::vector<double> CpuPercentOver(const std::vector<pid_t>& pids, std::chrono::milliseconds span);

}  // namespace melvora::testing
