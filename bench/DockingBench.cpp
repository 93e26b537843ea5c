// What keeping the window docked costs, against 10, 30 and 100 other windows on a private X
// server (Xvfb with openbox) whose owners are processes that really run on this machine:
//  - CPU: the share of a core that the program and the X server use over 10 s with the docking
//    on, first with no client running, then beside a still client; each also per window. Two
//    baselines are measured in the same run: the same docking step run every 10 ms, as a polling
//    timer ran it (in this process, for a window of its own); an X client that does nothing (the
//    stand-in client itself, while the program is docked to it); and the program beside the
//    still client with the docking box unticked.
//  - Follow latency: how long after the X server reported the client's frame at a new place it
//    reported the program's frame at its docked place; the median and the largest of 10 moves
//    that come one by one, and of 10 that come as soon as the last one was followed (a drag).
// The program is the build's melvora, or the one MELVORA_BENCH_PROGRAM names (an older build,
// say, measured in the same way). Needs the build's melvora-fake-kugou.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "docking/AlwaysOnTopSwitch.h"
#include "docking/DockingStep.h"
#include "docking/ProcessList.h"
#include "docking/ProcessNameReader.h"
#include "docking/xcb/XcbWindowSystem.h"
#include "testing/Eventually.h"
#include "testing/x11/ChildProcess.h"
#include "testing/x11/CpuUse.h"
#include "testing/x11/FakeClient.h"
#include "testing/x11/FrameWatch.h"
#include "testing/x11/VirtualDisplay.h"
#include "testing/x11/XWindowProbe.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using melvora::WindowHandle;
using melvora::testing::ChildProcess;
using melvora::testing::CpuPercentOver;
using melvora::testing::Eventually;
using melvora::testing::FakeClient;
using melvora::testing::FrameWatch;
using melvora::testing::ScreenRect;
using melvora::testing::VirtualDisplay;
using melvora::testing::XWindowProbe;

// Each CPU figure is taken over this much wall time.
constexpr auto kSpan = 10s;
// Start-up work (fonts, the first look at the windows) is left to end before a figure is taken.
constexpr auto kSettle = 2s;
constexpr int kMoves = 10;
// Long enough for any spacing between two docking steps to have passed.
constexpr auto kBetweenMoves = 100ms;
// The stand-in client's frame (FakeClient's default) and where the program docks beside it.
constexpr ScreenRect kClientFrame{100, 50, 800, 600};

fs::path BuildFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

std::string ProgramPath() {
    const char* chosen = std::getenv("MELVORA_BENCH_PROGRAM");
    return chosen != nullptr ? chosen : (BuildFolder() / "app/melvora").string();
}

// The X server with `count` windows of other programs, made afresh for each count.
struct Desktop {
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<XWindowProbe> probe;
    std::vector<WindowHandle> windows;

    static std::unique_ptr<Desktop> Make(int count) {
        auto desktop = std::make_unique<Desktop>();
        desktop->display = VirtualDisplay::Start({.width = 1920, .height = 1080});
        if (!desktop->display) {
            return nullptr;
        }
        desktop->probe = XWindowProbe::Connect(desktop->display->Name());
        setenv("DISPLAY", desktop->display->Name().c_str(), 1);
        std::vector<melvora::ProcessEntry> processes;
        melvora::ListProcesses(processes);
        for (int i = 0; i < count; ++i) {
            const std::string title = "Window " + std::to_string(i) + " 窗口";
            const WindowHandle window = desktop->probe->CreateMappedWindow(
                title, {(37 * i) % 1500, (23 * i) % 800, 300, 200});
            desktop->probe->DescribeWindow(window, processes[i % processes.size()].processId,
                                           "App" + std::to_string(i), title);
            desktop->windows.push_back(window);
        }
        if (!Eventually([&] {
                return std::all_of(desktop->windows.begin(), desktop->windows.end(),
                                   [&](WindowHandle w) { return desktop->probe->IsManaged(w); });
            })) {
            return nullptr;
        }
        return desktop;
    }

    [[nodiscard]] pid_t ServerPid() const { return display->ServerPid(); }
};

// Baseline: the docking step every 10 ms for `ownWindow`, as a polling timer ran it, every
// owner's name read afresh each time; this process and the X server, in per cent of a core.
double PollingCpu(Desktop& desktop, WindowHandle ownWindow) {
    melvora::XcbWindowSystem windowSystem;
    melvora::ProcessNameReader names;
    melvora::AlwaysOnTopSwitch alwaysOnTop(windowSystem);
    melvora::TargetRect targetRect;
    std::vector<melvora::WindowEntry> collected;
    std::vector<double> shares;
    std::thread poller([&] {
        const auto end = std::chrono::steady_clock::now() + kSpan;
        for (auto next = std::chrono::steady_clock::now(); next < end; next += 10ms) {
            names.RereadNames();
            benchmark::DoNotOptimize(
                melvora::DockingStep(true, ownWindow, windowSystem, names, alwaysOnTop,
                                     {.targetRect = targetRect, .collectedWindows = collected}));
            std::this_thread::sleep_until(next);
        }
    });
    shares = CpuPercentOver({getpid(), desktop.ServerPid()}, kSpan);
    poller.join();
    return shares[0] + shares[1];
}

std::unique_ptr<ChildProcess> StartProgram(Desktop& desktop, WindowHandle& window) {
    auto program = ChildProcess::Start({
        .arguments = {ProgramPath()},
        .environment = {{"DISPLAY", desktop.display->Name()}},
        .removedVariables = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"},
        .silent = true,
    });
    if (!program || !Eventually([&] {
            window = desktop.probe->FindClientByTitle("Melvora").value_or(0);
            return window != 0 && desktop.probe->HasWmState(window, "_NET_WM_STATE_ABOVE");
        })) {
        return nullptr;
    }
    return program;
}

// Moves the client to and fro, `pause` after the program has followed each move; for each move,
// the milliseconds from the report of the client's frame at its new place to the report of the
// program's frame beside it.
std::vector<double> FollowLatencies(Desktop& desktop, FakeClient& client, WindowHandle window,
                                    std::chrono::milliseconds pause) {
    const auto watch = FrameWatch::Connect(desktop.display->Name());
    std::vector<double> latencies;
    if (!watch || !watch->Watch(client.Window()) || !watch->Watch(window)) {
        return latencies;
    }
    for (int move = 0; move < kMoves; ++move) {
        const int32_t left = move % 2 == 0 ? 300 : kClientFrame.x;
        const int32_t top = move % 2 == 0 ? 200 : kClientFrame.y;
        client.MoveFrame(left, top);
        const auto moved = watch->WaitUntilAt(client.Window(), left, top);
        const auto followed =
            watch->WaitUntilAt(window, left + kClientFrame.width - melvora::kDockingInsetFromRight,
                               top + melvora::kDockingDropFromTop);
        if (moved && followed) {
            latencies.push_back(
                std::chrono::duration<double, std::milli>(followed->at - moved->at).count());
        }
        std::this_thread::sleep_for(pause);
    }
    std::sort(latencies.begin(), latencies.end());
    return latencies;
}

// Unticks 选择框2 (at 512,17 in the window, 80 x 16) with a click, as the user would; true once
// the window has left the topmost band.
bool UntickDocking(Desktop& desktop, WindowHandle window) {
    const auto client = desktop.probe->ClientRect(window);
    if (!client) {
        return false;
    }
    auto click = ChildProcess::Start({
        .arguments = {"xdotool", "mousemove", std::to_string(client->x + 512 + 40),
                      std::to_string(client->y + 17 + 8), "click", "1"},
        .environment = {{"DISPLAY", desktop.display->Name()}},
        .silent = true,
    });
    return click && click->WaitForExit(10s) == 0 &&
           Eventually([&] { return !desktop.probe->HasWmState(window, "_NET_WM_STATE_ABOVE"); });
}

double Median(const std::vector<double>& sorted) {
    return (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
}

void DockingCost(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const auto desktop = Desktop::Make(count);
        if (!desktop) {
            state.SkipWithError("Xvfb with openbox and the windows did not come up");
            return;
        }
        // The manager may still be busy framing the windows.
        std::this_thread::sleep_for(kSettle);
        const double pollingIdle = PollingCpu(*desktop, desktop->windows.front());

        WindowHandle window = 0;
        auto program = StartProgram(*desktop, window);
        if (!program) {
            state.SkipWithError("the program did not come up docking");
            return;
        }
        std::this_thread::sleep_for(kSettle);
        const auto idle = CpuPercentOver({program->Pid(), desktop->ServerPid()}, kSpan);

        auto client =
            FakeClient::Start((BuildFolder() / "testing/fake_client/melvora-fake-kugou").string(),
                              desktop->display->Name(), kClientFrame);
        const ScreenRect docked{
            kClientFrame.x + kClientFrame.width - melvora::kDockingInsetFromRight,
            kClientFrame.y + melvora::kDockingDropFromTop};
        if (!client || !Eventually([&] {
                const auto frame = desktop->probe->FrameRect(window);
                return frame && frame->x == docked.x && frame->y == docked.y;
            })) {
            state.SkipWithError("the program did not dock to the stand-in client");
            return;
        }
        std::this_thread::sleep_for(kSettle);
        const auto still =
            CpuPercentOver({program->Pid(), desktop->ServerPid(), client->Pid()}, kSpan);
        // Moves that come one by one, and moves that come as fast as the program follows them,
        // as in a drag.
        const std::vector<double> latencies =
            FollowLatencies(*desktop, *client, window, kBetweenMoves);
        const std::vector<double> dragLatencies = FollowLatencies(*desktop, *client, window, 0ms);
        // Baseline: the same program beside the same client with the docking switched off.
        if (!UntickDocking(*desktop, window)) {
            state.SkipWithError("could not untick the docking box");
            return;
        }
        std::this_thread::sleep_for(kSettle);
        const auto unticked = CpuPercentOver({program->Pid(), desktop->ServerPid()}, kSpan);
        program.reset();
        const double pollingStill = PollingCpu(*desktop, desktop->windows.front());

        const double windows = count;
        state.counters["idle_total_pct"] = idle[0] + idle[1];
        state.counters["idle_melvora_pct"] = idle[0];
        state.counters["idle_xserver_pct"] = idle[1];
        state.counters["still_total_pct"] = still[0] + still[1];
        state.counters["still_melvora_pct"] = still[0];
        state.counters["still_xserver_pct"] = still[1];
        state.counters["still_pct_per_window"] = (still[0] + still[1]) / windows;
        state.counters["poll10ms_idle_pct"] = pollingIdle;
        state.counters["poll10ms_still_pct"] = pollingStill;
        state.counters["poll10ms_still_pct_per_window"] = pollingStill / windows;
        state.counters["idle_xclient_pct"] = still[2];
        state.counters["unticked_total_pct"] = unticked[0] + unticked[1];
        if (latencies.size() != kMoves || dragLatencies.size() != kMoves) {
            state.SkipWithError("not every move of the client was followed");
            return;
        }
        state.counters["follow_median_ms"] = Median(latencies);
        state.counters["follow_max_ms"] = latencies.back();
        state.counters["drag_median_ms"] = Median(dragLatencies);
        state.counters["drag_max_ms"] = dragLatencies.back();
    }
}
BENCHMARK(DockingCost)
    ->ArgName("windows")
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
