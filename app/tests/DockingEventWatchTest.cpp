// The main window's docking driven by what the window system announces, against the fake window
// system: its descriptor turns readable on every change, as an X connection's does.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/MainWindow.h"
#include "app/tests/QtTestSupport.h"
#include "docking/FakeWindowSystem.h"
#include "testing/NamedChildProcess.h"

namespace melvora {
namespace {

using testing::FindControl;
using testing::MessageBoxAnswerer;
using testing::NamedChildProcess;
using testing::ProcessEventsUntil;
using Window = FakeWindowSystem::Window;

// Distinct handles for the two fake windows, so moves and visibility changes can be aimed at the
// client alone.
constexpr WindowHandle kClient = 0x100;
constexpr WindowHandle kOther = 0x200;

// The window system is declared before the window, which takes it in its constructor, and the two
// named child processes exist before either, so each fake window can carry a live process id.
class DockingEventWatchTest : public ::testing::Test {
protected:
    DockingEventWatchTest()
        : m_window(m_windowSystem, [](const Text&, SearchReport&, const CancellationToken&) {}) {
        m_window.show();
        m_dockingBox = FindControl<QCheckBox>(m_window, "选择框2");
    }

    // A client window tied to the pid of the child process named as above; Other gives a second
    // window that is tied to a differently named process.
    Window ClientAt(TargetRect rect) const {
        return {.entry = {.handle = kClient, .processId = m_client.Pid()}, .outerRect = rect};
    }
    Window Other() const {
        return {.entry = {.handle = kOther, .processId = m_other.Pid()},
                .outerRect = {0, 0, 10, 10}};
    }

    bool ReachesPosition(QPoint wanted) {
        return ProcessEventsUntil([&] { return m_window.pos() == wanted; });
    }
    // Lets the event loop run until the window system has been asked about its windows once more
    // than now, that is until the next docking step has run.
    bool NextStepRuns() {
        // The count is taken before waiting, so the step has to run after this call.
        const int steps = m_windowSystem.EnumerationCount();
        return ProcessEventsUntil([&] { return m_windowSystem.EnumerationCount() > steps; });
    }
    void Search(const char* keyword) {
        FindControl<QLineEdit>(m_window, "搜索框")->setText(QString::fromUtf8(keyword));
        FindControl<QPushButton>(m_window, "按钮_搜索")->click();
    }

    const NamedChildProcess m_client = NamedChildProcess::WithComm("KuGou.exe");
    const NamedChildProcess m_other = NamedChildProcess::WithComm("QQMusic.exe");
    FakeWindowSystem m_windowSystem;
    MainWindow m_window;
    QCheckBox* m_dockingBox = nullptr;
};

// The docked position is the third value of the client's rectangle minus 8 and the second plus 18:
// {100, 50, 900, 650} gives (892, 68), and {-300, 20, 240, 420} gives (232, 38). Before any client
// the window stays at its start position (50, 50).
TEST_F(DockingEventWatchTest, DocksWhenTheClientAppearsAndFollowsItsMoves) {
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_windowSystem.IsWatching(); }))
        << "the first step looks and keeps watch";
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_window.IsAlwaysOnTop(); }));
    EXPECT_EQ(m_window.pos(), QPoint(50, 50)) << "no client yet";

    m_windowSystem.SetWindows({Other(), ClientAt({100, 50, 900, 650})});
    EXPECT_TRUE(ReachesPosition({892, 68}))
        << "now at " << m_window.pos().x() << "," << m_window.pos().y();

    m_windowSystem.MoveWindow(kClient, {300, 200, 1100, 800});
    EXPECT_TRUE(ReachesPosition({1092, 218}));
    m_windowSystem.MoveWindow(kClient, {-300, 20, 240, 420});
    EXPECT_TRUE(ReachesPosition({232, 38}));
}

TEST_F(DockingEventWatchTest, AMinimisedClientIsNotFollowedUntilItIsShownAgain) {
    m_windowSystem.SetWindows({ClientAt({100, 50, 900, 650})});
    ASSERT_TRUE(ReachesPosition({892, 68}));

    // Once hidden, the client is dropped by the next step; the fake then stops announcing its
    // moves, so the window stays where it was until the client is shown again.
    m_windowSystem.SetVisible(kClient, false);
    ASSERT_TRUE(NextStepRuns());
    EXPECT_EQ(m_windowSystem.Followed(), kNoWindowFound);
    m_windowSystem.MoveWindow(kClient, {300, 200, 1100, 800});
    EXPECT_FALSE(m_windowSystem.HasPendingEvents()) << "its moves are not even announced";
    EXPECT_EQ(m_window.pos(), QPoint(892, 68));

    m_windowSystem.SetVisible(kClient, true);
    EXPECT_TRUE(ReachesPosition({1092, 218}));
}

TEST_F(DockingEventWatchTest, AFrameMovedAwayIsPutBack) {
    m_windowSystem.SetWindows({ClientAt({100, 50, 900, 650})});
    ASSERT_TRUE(ReachesPosition({892, 68}));

    // Moving the window is itself announced, and the step that follows puts it back beside the
    // client.
    m_window.move(10, 10);
    ASSERT_EQ(m_window.pos(), QPoint(10, 10));
    EXPECT_TRUE(ReachesPosition({892, 68}));
}

TEST_F(DockingEventWatchTest, UntickedTheWindowLeavesTheTopStaysAndNothingIsWatched) {
    m_windowSystem.SetWindows({ClientAt({100, 50, 900, 650})});
    ASSERT_TRUE(ReachesPosition({892, 68}));
    ASSERT_TRUE(m_window.IsAlwaysOnTop());

    // Unticking must also stop the watch, so neither the client's move nor the window's own move
    // is announced.
    m_dockingBox->setChecked(false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_window.IsAlwaysOnTop(); }));
    EXPECT_FALSE(m_windowSystem.IsWatching());
    m_windowSystem.MoveWindow(kClient, {200, 100, 1000, 700});
    m_window.move(10, 10);
    EXPECT_FALSE(m_windowSystem.HasPendingEvents()) << "nothing is announced";

    m_dockingBox->setChecked(true);
    // On ticking again the window docks to the client's latest rectangle, {200, 100, 1000, 700},
    // giving (992, 118).
    EXPECT_TRUE(ReachesPosition({992, 118}));
    EXPECT_TRUE(m_window.IsAlwaysOnTop());
}

TEST_F(DockingEventWatchTest, AnEmptySearchStopsTheDockingUntilTheNextSearch) {
    m_windowSystem.SetWindows({ClientAt({100, 50, 900, 650})});
    ASSERT_TRUE(ReachesPosition({892, 68}));

    {
        // An empty search shows one message box, answered Ok by this scoped answerer, and leaves
        // the timer with no tick ahead.
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        Search("");
        ASSERT_EQ(answerer.Boxes().size(), 1U);
    }
    EXPECT_FALSE(m_window.Timer().HasTickAhead());
    EXPECT_FALSE(m_windowSystem.IsWatching());
    m_windowSystem.MoveWindow(kClient, {300, 200, 1100, 800});
    m_dockingBox->setChecked(false);
    m_dockingBox->setChecked(true);
    m_window.move(20, 20);
    EXPECT_FALSE(m_window.Timer().HasTickAhead()) << "neither a click nor a move wakes it";
    EXPECT_FALSE(m_window.IsAlwaysOnTop());

    Search("abc");
    // The next search starts the timer again, and the window docks to where the client was moved
    // while docking was stopped, (1100 − 8, 200 + 18).
    EXPECT_TRUE(ReachesPosition({1092, 218}));
    EXPECT_TRUE(m_window.IsAlwaysOnTop());
}

}  // namespace
}  // namespace melvora
