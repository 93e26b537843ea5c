/*
 * Measures the CPU time of processes by adding up the scheduler's per-thread counters under /proc.
 * Two readings taken a sleep apart become a per cent of one core.
 */
#include "testing/x11/CpuUse.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace melvora::testing {

uint64_t CpuNanoseconds(pid_t pid) {
    uint64_t total = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // With the error_code overload, a missing directory, as for an ended process, sets error and
    // the loop runs zero times, so the result is 0.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        uint64_t onCpu = 0;
        // The first field of schedstat is the thread's time on the CPU in nanoseconds.
        if (schedstat >> onCpu) {
            total += onCpu;
        }
    }
    return total;
}

std::vector<double> CpuPercentOver(const std::vector<pid_t>& pids, std::chrono::milliseconds span) {
    std::vector<uint64_t> before;
    for (const pid_t pid : pids) {
        before.push_back(CpuNanoseconds(pid));
    }
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(span);
    // The wall time is measured rather than taken from span, because the sleep can run over. For
    // example, 50 ms of CPU over 100 ms gives 50; a process busy on several cores can go above
    // 100. A total that shrank because threads ended gives 0 instead of wrapping.
    const double wall =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> percent;
    for (size_t i = 0; i < pids.size(); ++i) {
        const uint64_t after = CpuNanoseconds(pids[i]);
        percent.push_back(after >= before[i] ? 100.0 * static_cast<double>(after - before[i]) / wall
                                             : 0.0);
    }
    return percent;
}

}  // namespace melvora::testing
