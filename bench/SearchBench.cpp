// Whole searches of 1, 10 and 30 hits against the fake music service, which waits a fixed delay
// d before every reply. A search of n hits makes n + 1 requests in sequence, so (n + 1)·d is its
// floor; the baseline measured beside it is the same requests made bare with HttpFetch. The
// service runs as a separate process, so the process CPU time counted here is the search's own.
//
// With "charged", the service keeps connections open, as the real one does, and charges d more
// for every new connection, as a real network charges a round trip for each. A search that
// reuses one connection per host (two hosts on the real service) then has (n + 1)·d + 2·d as its
// floor; one that opened a connection for every request would take 2·(n + 1)·d.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "http/HttpFetch.h"
#include "search/SearchUrls.h"
#include "search/SongSearch.h"
#include "testing/RecordingSearchReport.h"

extern char** environ;

namespace {

using melvora::Text;

// The service built in the same tree (bench/../testing/fake_service), unless
// MELVORA_FAKE_SERVICE names another.
std::string ServiceProgram() {
    if (const char* path = std::getenv("MELVORA_FAKE_SERVICE"); path != nullptr && *path != '\0') {
        return path;
    }
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0) {
        return {};
    }
    self.resize(static_cast<std::size_t>(length));
    const std::string benchDir = self.substr(0, self.rfind('/'));
    return benchDir.substr(0, benchDir.rfind('/') + 1) +
           "testing/fake_service/melvora-fake-service";
}

// melvora-fake-service as a child process, stopped and reaped on every path.
class ServiceProcess {
public:
    ServiceProcess(int delayMilliseconds, bool chargeConnections) {
        const std::string program = ServiceProgram();
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        const std::string delay = std::to_string(delayMilliseconds);
        std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                                   const_cast<char*>("--delay-ms"),
                                   const_cast<char*>(delay.c_str())};
        if (chargeConnections) {
            argv.push_back(const_cast<char*>("--keep-alive"));
            argv.push_back(const_cast<char*>("--connection-delay-ms"));
            argv.push_back(const_cast<char*>(delay.c_str()));
        }
        argv.push_back(nullptr);
        const bool spawned =
            posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        if (!spawned) {
            m_pid = -1;
            ::close(pipeFds[0]);
            return;
        }
        // The service prints its port on the first line once it listens.
        std::string line;
        char c = 0;
        while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') {
            line.push_back(c);
        }
        ::close(pipeFds[0]);
        m_host = "127.0.0.1:" + line;
        m_ready = !line.empty();
    }
    ~ServiceProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    [[nodiscard]] bool Ready() const { return m_ready; }
    [[nodiscard]] const std::string& Host() const { return m_host; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
    std::string m_host;
};

double ProcessCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs `body` once per iteration and reports wall and CPU milliseconds per iteration beside the
// 31·d floor.
// The keyword of the fake service with that many hits.
std::string KeywordFor(int64_t hits) {
    return hits == 1 ? "one" : hits == 10 ? "ten" : "thirty";
}

// Runs `body` once per iteration and reports wall and CPU milliseconds per iteration beside the
// floor of its requests, and the CPU per hit. Arguments: the number of hits (1, 10 or 30), the
// delay d in milliseconds, and whether new connections are charged d as well.
template <typename Body>
void Measure(benchmark::State& state, Body body) {
    const int64_t hits = state.range(0);
    const int delay = static_cast<int>(state.range(1));
    const bool chargeConnections = state.range(2) != 0;
    ServiceProcess service(delay, chargeConnections);
    if (!service.Ready()) {
        state.SkipWithError(
            "melvora-fake-service did not start (build it, or set MELVORA_FAKE_SERVICE)");
        return;
    }
    melvora::Endpoints endpoints;
    endpoints.searchHost = service.Host();
    endpoints.playHost = service.Host();
    const std::string keyword = KeywordFor(hits);

    const double cpuBefore = ProcessCpuMilliseconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body(state, endpoints, keyword, hits);
    }
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore)
            .count();
    const double cpu = ProcessCpuMilliseconds() - cpuBefore;
    const auto iterations = static_cast<double>(state.iterations());
    // One search request and one play-data request per hit; with connections charged, the two
    // hosts of the real service cost one connection each.
    const auto requests = static_cast<double>(hits + 1);
    const double floor = (requests + (chargeConnections ? 2 : 0)) * delay;
    state.counters["floor_ms"] = floor;
    state.counters["wall_ms"] = wall / iterations;
    state.counters["wall_per_floor"] = floor > 0 ? wall / iterations / floor : 0.0;
    state.counters["cpu_ms"] = cpu / iterations;
    state.counters["cpu_ms_per_request"] = cpu / iterations / requests;
}

void BM_Search(benchmark::State& state) {
    Measure(state, [](benchmark::State& state, const melvora::Endpoints& endpoints,
                      const std::string& keyword, int64_t hits) {
        melvora::testing::RecordingSearchReport report;
        melvora::SongSearch search(endpoints);
        const melvora::CancellationToken cancellation;
        search.SearchSongs(Text(keyword), report, cancellation);
        if (report.RowCount() != hits) {
            state.SkipWithError("the search did not fill every row");
        }
    });
}

// The same requests without matching or controls: what the network part alone costs.
void BM_BareFetches(benchmark::State& state) {
    Measure(state, [](benchmark::State& /*state*/, const melvora::Endpoints& endpoints,
                      const std::string& keyword, int64_t hits) {
        benchmark::DoNotOptimize(
            melvora::HttpFetch({.url = melvora::SearchUrl(endpoints, Text(keyword)), .method = 0}));
        for (int64_t i = 0; i < hits; ++i) {
            benchmark::DoNotOptimize(melvora::HttpFetch(
                {.url = Text("http://" + endpoints.playHost +
                             "/yy/index.php?r=play/getdata&hash=0&album_id=0&_=0")}));
        }
    });
}

// The baseline first, then the search, for each size: CPU at d = 0 on reused connections (the
// real service keeps them open) and on a new connection per request; wall time against the
// floor at d = 20 ms with connections charged.
void Sizes(benchmark::internal::Benchmark* benchmark) {
    for (const int64_t hits : {1, 10, 30}) {
        benchmark->Args({hits, 0, 1});
    }
    benchmark->Args({30, 0, 0});
}

void SizesAtTwentyMilliseconds(benchmark::internal::Benchmark* benchmark) {
    for (const int64_t hits : {1, 10, 30}) {
        benchmark->Args({hits, 20, 1});
    }
}

BENCHMARK(BM_BareFetches)
    ->ArgNames({"hits", "d", "charged"})
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Search)
    ->ArgNames({"hits", "d", "charged"})
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BareFetches)
    ->ArgNames({"hits", "d", "charged"})
    ->Apply(SizesAtTwentyMilliseconds)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Search)
    ->ArgNames({"hits", "d", "charged"})
    ->Apply(SizesAtTwentyMilliseconds)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
