/*
 * Runs DockingStep against the fake window system, with child processes named after the client and
 * another program owning the windows. Each test checks the returned position, the always-on-top
 * requests, the number of lookups and the rectangle kept between ticks.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "docking/AlwaysOnTopSwitch.h"
#include "docking/DockingStep.h"
#include "docking/FakeWindowSystem.h"
#include "testing/NamedChildProcess.h"

namespace melvora {
namespace {

using testing::NamedChildProcess;
using Request = FakeWindowSystem::AlwaysOnTopRequest;
using Window = FakeWindowSystem::Window;
constexpr WindowHandle kOwnWindow = 0x2600005;

class DockingStepTest : public ::testing::Test {
protected:
    // Every tick passes the fixture's own rectangle and list, so they carry over from tick to tick
    // as a Docking object's would.
    std::optional<FramePosition> Tick(bool dockingChecked) {
        return DockingStep(dockingChecked, kOwnWindow, m_windowSystem, m_processNames,
                           m_alwaysOnTop,
                           {.targetRect = m_targetRect, .collectedWindows = m_collectedWindows});
    }

    // Both helpers give the same class name, so only the owning process tells the client window
    // from the other one.
    Window ClientWindow(WindowHandle handle, TargetRect rect) const {
        return {.entry = {.handle = handle, .processId = m_client.Pid(), .className = "KuGou"},
                .outerRect = rect};
    }
    Window OtherWindow(WindowHandle handle, TargetRect rect) const {
        return {.entry = {.handle = handle, .processId = m_other.Pid(), .className = "KuGou"},
                .outerRect = rect};
    }

    const NamedChildProcess m_client = NamedChildProcess::WithComm("KuGou.exe");
    const NamedChildProcess m_other = NamedChildProcess::WithComm("QQMusic.exe");
    FakeWindowSystem m_windowSystem;
    ProcessNameReader m_processNames;
    AlwaysOnTopSwitch m_alwaysOnTop{m_windowSystem};
    TargetRect m_targetRect;
    std::vector<WindowEntry> m_collectedWindows;
};

TEST_F(DockingStepTest, AnUntickedBoxOnlyTakesTheWindowOffTheTopAndNeverMovesIt) {
    m_windowSystem.SetWindows({ClientWindow(0x100, {100, 50, 900, 650})});
    // Turned on first so the unticked ticks have something to take off; only the first of them
    // reaches the window system, since the switch passes on changes only.
    m_alwaysOnTop.Set(kOwnWindow, true);

    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(Tick(false), std::nullopt);
    }

    EXPECT_EQ(m_windowSystem.AlwaysOnTopRequests(),
              (std::vector<Request>{{kOwnWindow, true}, {kOwnWindow, false}}));
    EXPECT_FALSE(m_alwaysOnTop.IsOn());
    // Unticked ticks return before any lookup is made.
    EXPECT_EQ(m_windowSystem.EnumerationCount(), 0) << "no lookup while the box is unticked";
}

TEST_F(DockingStepTest, WithoutTheClientTheWindowGoesOnTopAndStays) {
    m_windowSystem.SetWindows({OtherWindow(0x100, {100, 50, 900, 650})});

    EXPECT_EQ(Tick(true), std::nullopt);
    EXPECT_EQ(Tick(true), std::nullopt);

    // One request only: the second ticked tick finds the window already on top.
    EXPECT_EQ(m_windowSystem.AlwaysOnTopRequests(), (std::vector<Request>{{kOwnWindow, true}}));
    EXPECT_EQ(m_windowSystem.EnumerationCount(), 2);
    EXPECT_EQ(m_targetRect.right, 0) << "nothing was read";
}

TEST_F(DockingStepTest, DocksAgainstTheRightEdgeOfTheClientAndFollowsIt) {
    m_windowSystem.SetWindows(
        {OtherWindow(0x100, {0, 0, 50, 50}), ClientWindow(0x200, {100, 50, 900, 650})});

    // The right edge 900 minus 8 gives 892, and the top 50 plus 18 gives 68.
    EXPECT_EQ(Tick(true), (FramePosition{892, 68}));
    EXPECT_EQ(m_targetRect.left, 100);
    EXPECT_EQ(m_targetRect.bottom, 650);
    EXPECT_TRUE(m_collectedWindows.empty()) << "the collected list is emptied after each lookup";

    m_windowSystem.MoveWindow(0x200, {-300, -20, 240, 400});
    // A client partly off screen puts the frame partly off screen too: 240 minus 8 is 232, and -20
    // plus 18 is -2.
    EXPECT_EQ(Tick(true), (FramePosition{232, -2}));
    EXPECT_EQ(m_windowSystem.AlwaysOnTopRequests(), (std::vector<Request>{{kOwnWindow, true}}));
}

TEST_F(DockingStepTest, UntickingTakesTheWindowOffTheTopAndLeavesItWhereItIs) {
    m_windowSystem.SetWindows({ClientWindow(0x200, {100, 50, 900, 650})});
    ASSERT_EQ(Tick(true), (FramePosition{892, 68}));

    m_windowSystem.MoveWindow(0x200, {0, 0, 400, 300});
    // Unticked, the client's move is neither read nor followed.
    EXPECT_EQ(Tick(false), std::nullopt);
    EXPECT_EQ(Tick(false), std::nullopt);

    EXPECT_EQ(m_windowSystem.AlwaysOnTopRequests(),
              (std::vector<Request>{{kOwnWindow, true}, {kOwnWindow, false}}));
}

TEST_F(DockingStepTest, TheFirstVisibleWindowOfTheClientWins) {
    Window minimised = ClientWindow(0x100, {0, 0, 10, 10});
    minimised.visible = false;
    m_windowSystem.SetWindows({minimised, OtherWindow(0x150, {1, 1, 2, 2}),
                               ClientWindow(0x200, {10, 20, 330, 240}),
                               ClientWindow(0x300, {100, 50, 900, 650})});

    // The invisible client window and the other program's window are skipped; of the two visible
    // client windows the earlier one in the list wins: 330 minus 8 and 20 plus 18.
    EXPECT_EQ(Tick(true), (FramePosition{322, 38}));
}

TEST_F(DockingStepTest, AMinimisedClientIsNotFollowed) {
    m_windowSystem.SetWindows({ClientWindow(0x200, {100, 50, 900, 650})});
    ASSERT_EQ(Tick(true), (FramePosition{892, 68}));

    m_windowSystem.SetVisible(0x200, false);
    // Moved far off as a minimised window is; invisible, it is not read, so the tick keeps the
    // last rectangle.
    m_windowSystem.MoveWindow(0x200, {-32000, -32000, -31840, -31973});
    EXPECT_EQ(Tick(true), std::nullopt);
    EXPECT_EQ(m_targetRect.right, 900) << "the last rectangle read stays";
    EXPECT_TRUE(m_alwaysOnTop.IsOn());

    m_windowSystem.SetVisible(0x200, true);
    // Visible again, even that far-off rectangle is docked to: -31840 minus 8 and -32000 plus 18.
    EXPECT_EQ(Tick(true), (FramePosition{-31848, -31982}));
}

TEST_F(DockingStepTest, AClientWindowClosingWhileItIsReadEndsTheTickQuietly) {
    Window closing = ClientWindow(0x200, {100, 50, 900, 650});
    closing.closesWhenTested = true;
    m_windowSystem.SetWindows({closing});

    // The window passes the visibility test but is gone before its rectangle is read, so the tick
    // ends empty with the rectangle untouched. The next tick no longer finds it.
    EXPECT_EQ(Tick(true), std::nullopt);
    EXPECT_EQ(m_targetRect.right, 0);
    EXPECT_EQ(Tick(true), std::nullopt);
}

TEST_F(DockingStepTest, AWindowThatNamesNoProcessIsNeverTheClient) {
    m_windowSystem.SetWindows(
        {{.entry = {.handle = 0x100, .processId = 0, .className = "KuGou", .title = "KuGou.exe"},
          .outerRect = {100, 50, 900, 650}}});
    // Its title reads as the client's name, but process id 0 gives no owner whose name could
    // match.
    EXPECT_EQ(Tick(true), std::nullopt);
}

}  // namespace
}  // namespace melvora
