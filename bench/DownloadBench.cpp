// Downloads of 16, 64 and 256 MiB over loopback through ResumableDownload (with the real progress
// text after every block), and, as the baseline, through the curl command line ("curl -s -o FILE
// URL"), in the same run and from the same sender. Prints both throughputs and the milliseconds
// per MiB of each size, their ratio, and the peak resident memory of each for the largest size,
// measured in a child process of its own. The files go to /dev/shm when
// there is one, so the disk's speed does not hide the difference between the two.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/presentation/StatusTexts.h"
#include "download/ResumableDownload.h"

extern char** environ;

namespace {

using namespace melvora;

constexpr std::size_t kMebibyte = 1024U * 1024U;
// The sizes measured, in MiB; the sender serves "/track-<MiB>.mp3" with a body of that size.
constexpr std::array<std::size_t, 3> kSizesMebibytes = {16, 64, 256};
constexpr std::size_t kChunkBytes = kMebibyte;

// The body size a request target asks for: "/track-<MiB>.mp3".
std::size_t BodyBytesOf(const std::string& request) {
    const std::size_t start = request.find("/track-");
    if (start == std::string::npos) {
        return 0;
    }
    return std::strtoul(request.c_str() + start + 7, nullptr, 10) * kMebibyte;
}

// Streams one generated body per connection, one connection at a time, on a thread of its own;
// the body is never held whole.
class BodySender {
public:
    BodySender() : m_chunk(kChunkBytes) {
        for (std::size_t i = 0; i < m_chunk.size(); ++i) {
            m_chunk[i] = static_cast<char>((i * 131U) ^ (i >> 9U));
        }
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::perror("loopback sender");
            std::exit(1);
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~BodySender() {
        m_stopping = true;
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }

    [[nodiscard]] std::string Url(std::size_t mebibytes) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/track-" +
               std::to_string(mebibytes) + ".mp3";
    }

private:
    void Serve() {
        while (!m_stopping) {
            const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                return;
            }
            SendOne(connection);
            close(connection);
        }
    }

    void SendOne(int connection) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const std::size_t bodyBytes = BodyBytesOf(request);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bodyBytes) +
                                 "\r\nConnection: close\r\n\r\n";
        if (!SendAll(connection, head.data(), head.size())) {
            return;
        }
        for (std::size_t sent = 0; sent < bodyBytes;) {
            const std::size_t count = std::min(m_chunk.size(), bodyBytes - sent);
            if (!SendAll(connection, m_chunk.data(), count)) {
                return;
            }
            sent += count;
        }
    }

    static bool SendAll(int connection, const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t sent = send(connection, data, size, MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            data += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    std::vector<char> m_chunk;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

bool DownloadOnce(const std::string& url, const std::filesystem::path& file) {
    const Text song("bench");
    const DownloadOutcome outcome = download::ResumableDownload(
        {.address = Text(url),
         .localPath = file,
         .progress = [&](int32_t contentLength, int32_t downloaded) {
             // The status text the window would show after every block, composed and dropped.
             benchmark::DoNotOptimize(DownloadProgressText(song, contentLength, downloaded));
         }});
    if (outcome != DownloadOutcome::Done) {
        std::fprintf(stderr, "download outcome: %d\n", static_cast<int>(outcome));
    }
    return outcome == DownloadOutcome::Done;
}

std::filesystem::path ScratchFile(const char* name) {
    const std::filesystem::path shm = "/dev/shm";
    const auto folder =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    return folder / (std::string("melvora-bench-") + std::to_string(getpid()) + "-" + name);
}

// Runs a program to its end; its exit status and peak resident memory in KiB.
struct ChildResult {
    int status = -1;
    long peakKibibytes = 0;
};

ChildResult RunChild(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return {};
    }
    ChildResult result;
    rusage usage{};
    if (wait4(child, &result.status, 0, &usage) == child) {
        result.peakKibibytes = usage.ru_maxrss;
    }
    return result;
}

const BodySender* g_sender = nullptr;
std::string g_self;
// The best throughput of each size, in bytes per second, by size in MiB.
std::map<std::size_t, double> g_oursBytesPerSecond;
std::map<std::size_t, double> g_curlBytesPerSecond;

template <typename Run>
void MeasureDownload(benchmark::State& state, std::map<std::size_t, double>& best, Run run) {
    const auto mebibytes = static_cast<std::size_t>(state.range(0));
    const std::size_t bodyBytes = mebibytes * kMebibyte;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!run(g_sender->Url(mebibytes), bodyBytes)) {
            state.SkipWithError("download failed");
            return;
        }
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(seconds.count());
        best[mebibytes] =
            std::max(best[mebibytes], static_cast<double>(bodyBytes) / seconds.count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bodyBytes));
}

void BM_ResumableDownload(benchmark::State& state) {
    const auto file = ScratchFile("ours");
    MeasureDownload(state, g_oursBytesPerSecond, [&](const std::string& url, std::size_t size) {
        const bool done = DownloadOnce(url, file) && std::filesystem::file_size(file) == size;
        std::filesystem::remove(file);
        return done;
    });
}

void BM_CurlCommandLine(benchmark::State& state) {
    const auto file = ScratchFile("curl");
    MeasureDownload(state, g_curlBytesPerSecond, [&](const std::string& url, std::size_t size) {
        const ChildResult result = RunChild({"curl", "-s", "-o", file.string(), url});
        const bool done = WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0 &&
                          std::filesystem::file_size(file) == size;
        std::filesystem::remove(file);
        return done;
    });
}

// The two take turns, so a machine that gets busier or quieter during the run treats both
// alike; the best turn of each is compared.
constexpr int kTurns = 4;

void RegisterTurns() {
    for (int turn = 1; turn <= kTurns; ++turn) {
        const std::string suffix = "/turn:" + std::to_string(turn);
        for (const std::size_t mebibytes : kSizesMebibytes) {
            const auto size = static_cast<int64_t>(mebibytes);
            benchmark::RegisterBenchmark(("BM_ResumableDownload" + suffix).c_str(),
                                         BM_ResumableDownload)
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
            benchmark::RegisterBenchmark(("BM_CurlCommandLine" + suffix).c_str(),
                                         BM_CurlCommandLine)
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The memory probe: one download in a process of its own, so its peak is the downloader's.
    if (argc == 4 && std::strcmp(argv[1], "--download-once") == 0) {
        return DownloadOnce(argv[2], argv[3]) ? 0 : 1;
    }
    BodySender sender;
    g_sender = &sender;
    const std::string largestUrl = sender.Url(kSizesMebibytes.back());
    g_self = std::filesystem::read_symlink("/proc/self/exe").string();

    RegisterTurns();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto oursFile = ScratchFile("ours-rss");
    const ChildResult ours = RunChild({g_self, "--download-once", largestUrl, oursFile.string()});
    std::filesystem::remove(oursFile);
    const auto curlFile = ScratchFile("curl-rss");
    const ChildResult curl = RunChild({"curl", "-s", "-o", curlFile.string(), largestUrl});
    std::filesystem::remove(curlFile);

    std::printf("\nbest turn of each, over loopback:\n");
    std::printf("%8s  %14s  %10s  %14s  %10s  %12s\n", "size", "ours MiB/s", "ours ms/MiB",
                "curl MiB/s", "curl ms/MiB", "ours / curl");
    for (const std::size_t mebibytes : kSizesMebibytes) {
        const double ours = g_oursBytesPerSecond[mebibytes] / kMebibyte;
        const double curl = g_curlBytesPerSecond[mebibytes] / kMebibyte;
        std::printf("%5zu MiB  %14.1f  %10.3f  %14.1f  %10.3f  %12.3f\n", mebibytes, ours,
                    ours > 0 ? 1000.0 / ours : 0.0, curl, curl > 0 ? 1000.0 / curl : 0.0,
                    curl > 0 ? ours / curl : 0.0);
    }
    std::printf("goal: ours / curl >= 1.0\n");
    std::printf(
        "peak RSS of one whole %zu MiB download in its own process: ours %.1f MiB%s, curl %.1f"
        " MiB (goal: ours < 40 MiB)\n",
        kSizesMebibytes.back(), ours.peakKibibytes / 1024.0,
        WIFEXITED(ours.status) && WEXITSTATUS(ours.status) == 0 ? "" : " (download failed)",
        curl.peakKibibytes / 1024.0);
    return 0;
}
