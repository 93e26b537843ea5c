// Searches of 1, 10 and 30 hits in the real window, on a private X server with a window manager
// (or on the display DISPLAY names), against the fake music service, which keeps connections
// open, waits d before every reply and charges d more for every new connection. Each search is
// measured from the search click to the song count in the status bar, beside two baselines from
// the same run: the floor of its requests, (n + 1)·d + 2·d (one connection per host of the real
// service), and the same search reported into plain memory instead of the window.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "docking/NullWindowSystem.h"
#include "search/SongSearch.h"
#include "testing/RecordingSearchReport.h"
#include "testing/fake_service/FakeMusicService.h"
#include "testing/x11/VirtualDisplay.h"

namespace {

using namespace melvora;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* KeywordFor(int hits) {
    return hits == 1 ? "one" : hits == 10 ? "ten" : "thirty";
}

// One search through the window: the click, then the event loop until the count shows.
double SearchInWindow(MainWindow& window, QLineEdit& searchBox, QLabel& countPart, int hits) {
    const QString wanted = QString::fromUtf8("歌曲数量：") + QString::number(hits);
    countPart.clear();
    searchBox.setText(QString::fromUtf8(KeywordFor(hits)));
    const auto start = Clock::now();
    window.StartSearch();
    while (countPart.text() != wanted) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (MillisecondsSince(start) > 60000) {
            std::fprintf(stderr, "the search of %d hits did not finish\n", hits);
            std::exit(1);
        }
    }
    return MillisecondsSince(start);
}

double SearchInMemory(const Endpoints& endpoints, int hits) {
    testing::RecordingSearchReport report;
    SongSearch search(endpoints);
    const CancellationToken cancellation;
    const auto start = Clock::now();
    search.SearchSongs(Text(KeywordFor(hits)), report, cancellation);
    return MillisecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<testing::VirtualDisplay> display;
    if (std::getenv("DISPLAY") == nullptr) {
        display = testing::VirtualDisplay::Start();
        if (!display) {
            std::fprintf(stderr, "bench_window: Xvfb with openbox did not start\n");
            return 1;
        }
        setenv("DISPLAY", display->Name().c_str(), 1);
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);

    testing::FakeMusicService service;
    if (!service.Start()) {
        std::fprintf(stderr, "bench_window: the fake service did not start\n");
        return 1;
    }
    Endpoints endpoints;
    endpoints.searchHost = service.HostAndPort();
    endpoints.playHost = service.HostAndPort();
    SongSearch windowSearch(endpoints);
    NullWindowSystem windowSystem;
    MainWindow window(windowSystem, [&windowSearch](const Text& keyword, SearchReport& report,
                                                    const CancellationToken& cancellation) {
        windowSearch.SearchSongs(keyword, report, cancellation);
    });
    window.show();
    auto* searchBox = window.findChild<QLineEdit*>(QString::fromUtf8("搜索框"));
    auto* countPart = window.findChild<QLabel*>(QString::fromUtf8("状态条1_部分0"));
    if (searchBox == nullptr || countPart == nullptr) {
        std::fprintf(stderr, "bench_window: the window has no search box or count part\n");
        return 1;
    }

    std::printf("%4s %5s %10s %12s %12s %14s %14s %12s\n", "d", "hits", "floor ms", "window ms",
                "memory ms", "window/floor", "window/memory", "ms per hit");
    for (const int delay : {0, 20}) {
        service.SetKnobs({.delay = std::chrono::milliseconds(delay),
                          .keepAlive = true,
                          .connectionDelay = std::chrono::milliseconds(delay)});
        for (const int hits : {1, 10, 30}) {
            // A first search of each kind warms the connections and the caches for both.
            SearchInWindow(window, *searchBox, *countPart, hits);
            SearchInMemory(endpoints, hits);
            double inWindow = 0;
            double inMemory = 0;
            for (int round = 0; round < kRounds; ++round) {
                inWindow += SearchInWindow(window, *searchBox, *countPart, hits);
                inMemory += SearchInMemory(endpoints, hits);
            }
            inWindow /= kRounds;
            inMemory /= kRounds;
            const double floor = (hits + 1 + 2) * delay;
            std::printf("%4d %5d %10.1f %12.2f %12.2f %14.3f %14.3f %12.3f\n", delay, hits, floor,
                        inWindow, inMemory, floor > 0 ? inWindow / floor : 0.0,
                        inMemory > 0 ? inWindow / inMemory : 0.0, inWindow / hits);
        }
    }
    window.EndSearches();
    return 0;
}
