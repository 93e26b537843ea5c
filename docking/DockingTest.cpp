#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "docking/Docking.h"
#include "docking/FakeWindowSystem.h"
#include "docking/RenamedSelf.h"
#include "testing/NamedChildProcess.h"

namespace melvora {
namespace {

using testing::NamedChildProcess;
using testing::RenamedSelf;
using Request = FakeWindowSystem::AlwaysOnTopRequest;
using Window = FakeWindowSystem::Window;
constexpr WindowHandle kOwnWindow = 0x2600005;
constexpr WindowHandle kClient = 0x100;
constexpr WindowHandle kOther = 0x200;

class DockingTest : public ::testing::Test {
protected:
    Window ClientWindow(TargetRect rect) const {
        return {.entry = {.handle = kClient, .processId = m_client.Pid()}, .outerRect = rect};
    }
    Window OtherWindow() const {
        return {.entry = {.handle = kOther, .processId = m_other.Pid()},
                .outerRect = {0, 0, 10, 10}};
    }

    // Whether the docking's descriptor says that events wait; they wait at once or not at all.
    bool EventsWaiting() const {
        pollfd descriptor{.fd = m_docking.EventDescriptor(), .events = POLLIN, .revents = 0};
        return poll(&descriptor, 1, 0) == 1;
    }

    const NamedChildProcess m_client = NamedChildProcess::WithComm("KuGou.exe");
    const NamedChildProcess m_other = NamedChildProcess::WithComm("QQMusic.exe");
    FakeWindowSystem m_windowSystem;
    Docking m_docking{m_windowSystem};
};

// The docking keeps its state from step to step: the always-on-top state decides which requests
// are sent, whoever changed it last.
TEST_F(DockingTest, StepsKeepTheWindowDockedAndOnTopAcrossCallsAndOutsideChanges) {
    EXPECT_EQ(m_docking.Tick(true, kOwnWindow), std::nullopt) << "no client window yet";
    m_windowSystem.SetWindows({ClientWindow({100, 50, 900, 650})});
    EXPECT_EQ(m_docking.Tick(true, kOwnWindow), (FramePosition{892, 68}));
    EXPECT_TRUE(m_docking.IsAlwaysOnTop());

    m_docking.SetAlwaysOnTop(kOwnWindow, false);
    EXPECT_FALSE(m_docking.IsAlwaysOnTop());
    m_windowSystem.MoveWindow(kClient, {0, 0, 400, 300});
    EXPECT_EQ(m_docking.Tick(true, kOwnWindow), (FramePosition{392, 18}));
    EXPECT_EQ(m_docking.Tick(false, kOwnWindow), std::nullopt);
    EXPECT_EQ(m_docking.Tick(false, kOwnWindow), std::nullopt);

    EXPECT_EQ(
        m_windowSystem.AlwaysOnTopRequests(),
        (std::vector<Request>{
            {kOwnWindow, true}, {kOwnWindow, false}, {kOwnWindow, true}, {kOwnWindow, false}}));
    EXPECT_FALSE(m_docking.IsAlwaysOnTop());
    EXPECT_EQ(m_windowSystem.EnumerationCount(), 3) << "a lookup on every ticked step only";
}

// What the window system announces is what calls for a step: a new client window, a move of the
// followed client, its minimising; a move of any other window calls for nothing.
TEST_F(DockingTest, AnnouncedChangesCallForAStepAndOthersDoNot) {
    ASSERT_EQ(m_docking.Tick(true, kOwnWindow), std::nullopt);
    EXPECT_FALSE(EventsWaiting());
    EXPECT_FALSE(m_docking.TakeWindowEvents());

    m_windowSystem.SetWindows({OtherWindow(), ClientWindow({100, 50, 900, 650})});
    EXPECT_TRUE(EventsWaiting()) << "the list changed";
    EXPECT_TRUE(m_docking.TakeWindowEvents());
    EXPECT_FALSE(EventsWaiting()) << "taken";
    EXPECT_EQ(m_docking.Tick(true, kOwnWindow), (FramePosition{892, 68}));
    EXPECT_EQ(m_windowSystem.Followed(), kClient);

    m_windowSystem.MoveWindow(kOther, {5, 5, 20, 20});
    EXPECT_FALSE(EventsWaiting()) << "another window's move is not followed";
    EXPECT_FALSE(m_docking.TakeWindowEvents());

    m_windowSystem.MoveWindow(kClient, {300, 200, 1100, 800});
    EXPECT_TRUE(m_docking.TakeWindowEvents());
    EXPECT_EQ(m_docking.Tick(true, kOwnWindow), (FramePosition{1092, 218}));
    EXPECT_EQ(m_docking.HeldPosition(), (FramePosition{1092, 218}));

    m_windowSystem.SetVisible(kClient, false);
    EXPECT_TRUE(m_docking.TakeWindowEvents()) << "minimised";
    EXPECT_EQ(m_docking.Tick(true, kOwnWindow), std::nullopt);
    EXPECT_EQ(m_docking.HeldPosition(), std::nullopt) << "the frame is held nowhere now";
    EXPECT_EQ(m_windowSystem.Followed(), kNoWindowFound);
    m_windowSystem.MoveWindow(kClient, {-32000, -32000, -31840, -31973});
    EXPECT_FALSE(m_docking.TakeWindowEvents()) << "a minimised client is not followed";

    m_windowSystem.SetVisible(kClient, true);
    EXPECT_TRUE(m_docking.TakeWindowEvents());
    EXPECT_EQ(m_docking.Tick(true, kOwnWindow), (FramePosition{-31848, -31982}));
}

TEST_F(DockingTest, UntickedOrPausedTheWindowsAreNotWatched) {
    m_windowSystem.SetWindows({ClientWindow({100, 50, 900, 650})});
    ASSERT_EQ(m_docking.Tick(true, kOwnWindow), (FramePosition{892, 68}));
    ASSERT_TRUE(m_windowSystem.IsWatching());

    EXPECT_EQ(m_docking.Tick(false, kOwnWindow), std::nullopt);
    EXPECT_FALSE(m_windowSystem.IsWatching());
    EXPECT_EQ(m_docking.HeldPosition(), std::nullopt) << "unticked, the frame may go anywhere";
    m_windowSystem.MoveWindow(kClient, {0, 0, 400, 300});
    m_windowSystem.SetWindows({OtherWindow(), ClientWindow({0, 0, 400, 300})});
    EXPECT_FALSE(EventsWaiting());
    EXPECT_FALSE(m_docking.TakeWindowEvents());

    EXPECT_EQ(m_docking.Tick(true, kOwnWindow), (FramePosition{392, 18}));
    EXPECT_TRUE(m_windowSystem.IsWatching());
    m_docking.Pause();
    EXPECT_FALSE(m_windowSystem.IsWatching());
    EXPECT_EQ(m_docking.HeldPosition(), std::nullopt);
    EXPECT_TRUE(m_docking.IsAlwaysOnTop()) << "a pause leaves the topmost band as it was";
    m_windowSystem.SetVisible(kOther, false);
    EXPECT_FALSE(EventsWaiting());
}

// A process that renames itself (as one that executes another program does) tells the window
// system nothing; the recheck reads every owner's name afresh and finds the client.
TEST_F(DockingTest, TheRecheckFindsAClientThatOnlyRenamedItself) {
    RenamedSelf self;
    self.Rename("Launcher");
    m_windowSystem.SetWindows(
        {{.entry = {.handle = kClient, .processId = static_cast<uint32_t>(getpid())},
          .outerRect = {100, 50, 900, 650}}});
    ASSERT_EQ(m_docking.Tick(true, kOwnWindow), std::nullopt);

    const int lookups = m_windowSystem.EnumerationCount();
    EXPECT_EQ(m_docking.Recheck(true, kOwnWindow), std::nullopt);
    EXPECT_EQ(m_windowSystem.EnumerationCount(), lookups) << "nothing changed: no lookup";

    self.Rename("KuGou.exe");
    EXPECT_FALSE(m_docking.TakeWindowEvents());
    EXPECT_EQ(m_docking.Tick(true, kOwnWindow), std::nullopt) << "names as they were read";
    EXPECT_EQ(m_docking.Recheck(true, kOwnWindow), (FramePosition{892, 68}));
    EXPECT_EQ(m_docking.HeldPosition(), (FramePosition{892, 68}));
    EXPECT_EQ(m_docking.Recheck(true, kOwnWindow), std::nullopt) << "nothing more changed";
    EXPECT_EQ(m_docking.HeldPosition(), (FramePosition{892, 68})) << "still held there";
}

// The window manager drops an always-on-top request for a window that is not yet on screen; the
// recheck asks again until it is made.
TEST_F(DockingTest, TheRecheckRetriesAnAlwaysOnTopRequestThatFailed) {
    m_windowSystem.SetAvailable(false);
    ASSERT_EQ(m_docking.Tick(true, kOwnWindow), std::nullopt);
    ASSERT_FALSE(m_docking.IsAlwaysOnTop());

    m_windowSystem.SetAvailable(true);
    m_docking.Recheck(true, kOwnWindow);
    EXPECT_TRUE(m_docking.IsAlwaysOnTop());
    const int lookups = m_windowSystem.EnumerationCount();
    m_docking.Recheck(true, kOwnWindow);
    EXPECT_EQ(m_windowSystem.EnumerationCount(), lookups);

    m_docking.Recheck(false, kOwnWindow);
    EXPECT_FALSE(m_docking.IsAlwaysOnTop()) << "unticked meanwhile";
    EXPECT_EQ(m_windowSystem.AlwaysOnTopRequests(),
              (std::vector<Request>{{kOwnWindow, true}, {kOwnWindow, true}, {kOwnWindow, false}}));
}

// A frame dragged away is put back; a window manager that keeps it elsewhere is asked once more,
// and when the frame comes back to the same place from there, that place is kept.
TEST_F(DockingTest, AFrameMovedAwayIsAskedBackUnlessTheManagerKeepsItThere) {
    m_windowSystem.SetWindows({ClientWindow({100, 50, 900, 650})});
    ASSERT_EQ(m_docking.Tick(true, kOwnWindow), (FramePosition{892, 68}));
    EXPECT_FALSE(m_docking.FrameMovedTo({892, 68})) << "where it is held";

    EXPECT_TRUE(m_docking.FrameMovedTo({10, 10})) << "dragged away";
    EXPECT_TRUE(m_docking.FrameMovedTo({20, 10})) << "and further";
    ASSERT_EQ(m_docking.Tick(true, kOwnWindow), (FramePosition{892, 68}));
    EXPECT_FALSE(m_docking.FrameMovedTo({892, 68})) << "back";

    // The manager keeps the frame from reaching the held place.
    EXPECT_TRUE(m_docking.FrameMovedTo({892, 80}));
    ASSERT_EQ(m_docking.Tick(true, kOwnWindow), (FramePosition{892, 68}));
    EXPECT_FALSE(m_docking.FrameMovedTo({892, 68}));
    EXPECT_FALSE(m_docking.FrameMovedTo({892, 80})) << "kept there again: accepted";
    EXPECT_FALSE(m_docking.FrameMovedTo({892, 80}));
    EXPECT_TRUE(m_docking.FrameMovedTo({300, 300})) << "another place is not accepted";

    m_windowSystem.MoveWindow(kClient, {100, 62, 900, 662});
    ASSERT_EQ(m_docking.Tick(true, kOwnWindow), (FramePosition{892, 80}));
    EXPECT_TRUE(m_docking.FrameMovedTo({10, 10})) << "a new held place starts afresh";

    EXPECT_EQ(m_docking.Tick(false, kOwnWindow), std::nullopt);
    EXPECT_FALSE(m_docking.FrameMovedTo({10, 10})) << "unticked, nothing is held";
}

}  // namespace
}  // namespace melvora
