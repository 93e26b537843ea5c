#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "docking/Docking.h"
#include "docking/FakeWindowSystem.h"
#include "testing/NamedChildProcess.h"

namespace melvora {
namespace {

using testing::NamedChildProcess;
using Request = FakeWindowSystem::AlwaysOnTopRequest;
constexpr WindowHandle kOwnWindow = 0x2600005;

// The docking keeps its state from tick to tick: the always-on-top state decides which requests
// are sent, whoever changed it last.
TEST(DockingTest, TicksKeepTheWindowDockedAndOnTopAcrossCallsAndOutsideChanges) {
    const NamedChildProcess client = NamedChildProcess::WithComm("KuGou.exe");
    FakeWindowSystem windowSystem;
    Docking docking(windowSystem);

    EXPECT_EQ(docking.Tick(true, kOwnWindow), std::nullopt) << "no client window yet";
    windowSystem.SetWindows({{.entry = {.handle = 0x100, .processId = client.Pid()},
                              .outerRect = {100, 50, 900, 650}}});
    EXPECT_EQ(docking.Tick(true, kOwnWindow), (FramePosition{892, 68}));
    EXPECT_TRUE(docking.IsAlwaysOnTop());

    docking.SetAlwaysOnTop(kOwnWindow, false);
    EXPECT_FALSE(docking.IsAlwaysOnTop());
    windowSystem.MoveWindow(0x100, {0, 0, 400, 300});
    EXPECT_EQ(docking.Tick(true, kOwnWindow), (FramePosition{392, 18}));
    EXPECT_EQ(docking.Tick(false, kOwnWindow), std::nullopt);
    EXPECT_EQ(docking.Tick(false, kOwnWindow), std::nullopt);

    EXPECT_EQ(
        windowSystem.AlwaysOnTopRequests(),
        (std::vector<Request>{
            {kOwnWindow, true}, {kOwnWindow, false}, {kOwnWindow, true}, {kOwnWindow, false}}));
    EXPECT_FALSE(docking.IsAlwaysOnTop());
    EXPECT_EQ(windowSystem.EnumerationCount(), 3) << "a lookup on every ticked tick only";
}

}  // namespace
}  // namespace melvora
