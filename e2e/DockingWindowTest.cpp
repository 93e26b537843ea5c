// Runs the real program beside a stand-in for the music client on a private X server with a
// reparenting window manager, and watches from outside how the program's frame docks to the
// client's frame.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "e2e/ScreenPoint.h"
#include "testing/Eventually.h"
#include "testing/fake_service/FakeMusicService.h"
#include "testing/x11/ChildProcess.h"
#include "testing/x11/FakeClient.h"
#include "testing/x11/FrameWatch.h"
#include "testing/x11/VirtualDisplay.h"
#include "testing/x11/XWindowProbe.h"

namespace melvora {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::FakeClient;
using testing::FakeMusicService;
using testing::FrameWatch;
using testing::ScreenRect;
using testing::VirtualDisplay;
using testing::XWindowProbe;

using testing::Eventually;

using testing::Point;

// Many times longer than the program takes to follow a move it is told of, to show that
// something does not happen. These checks cannot wait for an event instead: a program that leaves
// its window where it is sends nothing to the X server, so from outside nothing marks that it has
// taken the client's move in. The span is only waited, never measured.
constexpr auto kManyTicks = 500ms;

// Control centres in the main window's client coordinates.
constexpr Point kDockingBox{512 + 40, 17 + 8};
// ClickControl adds these client coordinates to the origin of the window's client area to get the
// screen point it clicks.
constexpr Point kSearchButton{253 + 36, 9 + 14};
constexpr Point kSearchBox{86 + 80, 13 + 11};

class DockingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Wide enough that the docked window, right of an 800-pixel client, is wholly on screen.
        m_display = VirtualDisplay::Start({.width = 1920, .height = 1080});
        // A failed ASSERT in SetUp ends the test before its body runs.
        ASSERT_NE(m_display, nullptr) << "Xvfb with openbox did not start";
        m_probe = XWindowProbe::Connect(m_display->Name());
        ASSERT_NE(m_probe, nullptr);
        ASSERT_TRUE(m_service.Start());
    }

    void TearDown() override {
        // The program is released first, then the client; the display and probe go later as
        // members, in reverse declaration order.
        m_program.reset();
        m_client.reset();
    }

    void StartClient() {
        m_client = FakeClient::Start(MELVORA_FAKE_KUGOU, m_display->Name());
        // The expected frame positions below assume the client starts with its frame at (100, 50).
        ASSERT_NE(m_client, nullptr) << "the stand-in client did not come up at (100, 50)";
    }

    void StartProgram() {
        // The program gets the private display and the fake service as both hosts; the two removed
        // variables keep Qt from choosing a platform other than the X display.
        m_program = ChildProcess::Start({
            .arguments = {MELVORA_PROGRAM},
            .environment = {{"DISPLAY", m_display->Name()},
                            {"MELVORA_SEARCH_HOST", m_service.HostAndPort()},
                            {"MELVORA_PLAY_HOST", m_service.HostAndPort()}},
            .removedVariables = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"},
            .silent = true,
        });
        ASSERT_NE(m_program, nullptr);
        // Also waits for frame extents, which appear once the window manager has framed the
        // window, so frame positions can be read.
        ASSERT_TRUE(Eventually([&] {
            m_window = m_probe->FindClientByTitle("Melvora").value_or(0);
            return m_window != 0 && m_probe->FrameExtentsOf(m_window).has_value();
        })) << "no managed window titled Melvora appeared";
    }

    // Empty when the probe cannot read the frame, and then a comparison with any wanted point
    // fails.
    std::optional<Point> FramePosition() {
        const auto frame = m_probe->FrameRect(m_window);
        if (!frame) {
            return std::nullopt;
        }
        return Point{frame->x, frame->y};
    }

    bool FrameReaches(Point wanted) {
        // Polls, because the program moves its window some time after the client moves.
        return Eventually([&] { return FramePosition() == wanted; });
    }

    bool IsOnTop() { return m_probe->HasWmState(m_window, "_NET_WM_STATE_ABOVE"); }

    // Where the main window's frame goes when docked to a client frame at `frame`.
    static Point DockedBeside(const ScreenRect& frame) {
        // For a client frame at (100, 50) that is 800 wide, the result is (100 + 800 − 8, 50 + 18)
        // = (892, 68); at (300, 200) it is (1092, 218).
        return {frame.x + frame.width - 8, frame.y + 18};
    }

    // Runs xdotool on the private display and expects it to exit with status 0 within ten seconds.
    void RunTool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        auto tool = ChildProcess::Start({.arguments = std::move(arguments),
                                         .environment = {{"DISPLAY", m_display->Name()}},
                                         .silent = true});
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->WaitForExit(10s), 0);
    }

    void ClickControl(Point control) {
        // The client rectangle gives the window's on-screen origin, so the click lands on the
        // control wherever the window has been docked.
        const auto client = m_probe->ClientRect(m_window);
        ASSERT_TRUE(client.has_value());
        RunTool({"mousemove", std::to_string(client->x + control.x),
                 std::to_string(client->y + control.y), "click", "1"});
    }

    std::unique_ptr<VirtualDisplay> m_display;
    std::unique_ptr<XWindowProbe> m_probe;
    FakeMusicService m_service;
    std::unique_ptr<FakeClient> m_client;
    std::unique_ptr<ChildProcess> m_program;
    // Zero until StartProgram finds the window.
    uint32_t m_window = 0;
};

TEST_F(DockingWindowTest, DocksAgainstTheClientsRightEdgeAndFollowsIt) {
    StartClient();
    StartProgram();

    // The client starts at (100, 50), so the docked frame is at (892, 68).
    EXPECT_TRUE(FrameReaches({892, 68})) << "now at " << FramePosition().value_or(Point{});
    EXPECT_TRUE(Eventually([&] { return IsOnTop(); }));

    ASSERT_TRUE(m_client->MoveFrame(300, 200));
    EXPECT_TRUE(FrameReaches({1092, 218})) << "now at " << FramePosition().value_or(Point{});
}

// Nothing asks the program to look again: the client's coming and its moves are announced by the
// X server.
TEST_F(DockingWindowTest, DocksToAClientThatComesLaterAndFollowsItThroughEveryMove) {
    StartProgram();
    // On top before any client exists, the program then docks to the client once the X server
    // announces it.
    ASSERT_TRUE(Eventually([&] { return IsOnTop(); }));
    StartClient();
    EXPECT_TRUE(FrameReaches({892, 68})) << "now at " << FramePosition().value_or(Point{});

    const auto watch = FrameWatch::Connect(m_display->Name());
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(watch->Watch(m_window));
    // The expected place for each client place is x + 800 − 8, y + 18, which is the same rule
    // DockedBeside applies.
    const Point clientPlaces[] = {{300, 200}, {150, 120}, {400, 60}};
    for (const Point& place : clientPlaces) {
        ASSERT_TRUE(m_client->MoveFrame(place.x, place.y));
        EXPECT_TRUE(watch->WaitUntilAt(m_window, place.x + 800 - 8, place.y + 18))
            << "the client went to " << place << "; the window is at "
            << FramePosition().value_or(Point{});
    }
}

TEST_F(DockingWindowTest, AFrameDraggedAwayIsPutBack) {
    StartClient();
    StartProgram();
    ASSERT_TRUE(FrameReaches({892, 68}));
    const auto watch = FrameWatch::Connect(m_display->Name());
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(watch->Watch(m_window));

    // Moves the frame away directly, as a user's drag would, then waits for the frame to be seen
    // elsewhere before waiting for its return.
    ASSERT_TRUE(m_probe->MoveWindow(m_window, 1200, 600));
    const auto away = watch->WaitUntil(m_window, [](const FrameWatch::Move& move) {
        return Point{move.x, move.y} != Point{892, 68};
    });
    ASSERT_TRUE(away.has_value()) << "the frame did not leave its place";
    EXPECT_TRUE(watch->WaitUntilAt(m_window, 892, 68))
        << "left for (" << away->x << ", " << away->y << ") and not put back";
    EXPECT_EQ(FramePosition(), (Point{892, 68}));
}

// Without a client the window keeps its starting place of (50, 50); only a fixed wait can show
// that it does not move.
TEST_F(DockingWindowTest, WithoutTheClientTheWindowStaysWhereItIsAndOnTop) {
    StartProgram();
    EXPECT_TRUE(Eventually([&] { return IsOnTop(); }));
    std::this_thread::sleep_for(kManyTicks);
    EXPECT_EQ(FramePosition(), (Point{50, 50}));
}

TEST_F(DockingWindowTest, UntickingTheBoxLeavesTheTopAndThePlaceTickingItDocksAgain) {
    StartClient();
    StartProgram();
    ASSERT_TRUE(FrameReaches({892, 68}));
    ASSERT_TRUE(Eventually([&] { return IsOnTop(); }));

    // Unticking the box drops the on-top state and stops the following, so the client's move
    // leaves the frame at (892, 68).
    ClickControl(kDockingBox);
    EXPECT_TRUE(Eventually([&] { return !IsOnTop(); }));
    ASSERT_TRUE(m_client->MoveFrame(200, 100));
    std::this_thread::sleep_for(kManyTicks);
    EXPECT_EQ(FramePosition(), (Point{892, 68}));

    ClickControl(kDockingBox);
    // Ticking it again docks to where the client is now: (200, 100) gives (992, 118).
    EXPECT_TRUE(FrameReaches({992, 118})) << "now at " << FramePosition().value_or(Point{});
    EXPECT_TRUE(Eventually([&] { return IsOnTop(); }));
}

TEST_F(DockingWindowTest, AMinimisedClientIsNotFollowed) {
    StartClient();
    StartProgram();
    ASSERT_TRUE(FrameReaches({892, 68}));

    // While the client is hidden its move is ignored; once restored, the frame must match
    // DockedBeside for the client's current frame.
    ASSERT_TRUE(m_client->Minimise());
    ASSERT_TRUE(Eventually(
        [&] { return m_probe->HasWmState(m_client->Window(), "_NET_WM_STATE_HIDDEN"); }));
    ASSERT_TRUE(m_client->MoveFrame(300, 200));
    std::this_thread::sleep_for(kManyTicks);
    EXPECT_EQ(FramePosition(), (Point{892, 68}));

    ASSERT_TRUE(m_client->Restore());
    std::optional<ScreenRect> clientFrame;
    EXPECT_TRUE(Eventually([&] {
        clientFrame = m_probe->FrameRect(m_client->Window());
        return !m_probe->HasWmState(m_client->Window(), "_NET_WM_STATE_HIDDEN") && clientFrame &&
               FramePosition() == DockedBeside(*clientFrame);
    })) << "restored, the client is followed again";
    EXPECT_EQ(FramePosition(), (Point{1092, 218})) << "the client moved while minimised";
}

TEST_F(DockingWindowTest, AnEmptySearchStopsTheDockingUntilTheNextSearch) {
    StartClient();
    StartProgram();
    ASSERT_TRUE(FrameReaches({892, 68}));
    ASSERT_TRUE(Eventually([&] { return IsOnTop(); }));

    // Searching with an empty box shows a message, found by its title, and the docking and on-top
    // state stop until a real search.
    ClickControl(kSearchButton);
    ASSERT_TRUE(Eventually([&] { return m_probe->FindClientByTitle("提示").has_value(); }))
        << "the empty-box message did not appear";
    EXPECT_TRUE(Eventually([&] { return !IsOnTop(); }));
    // Return closes the message; the frame then stays put while the client moves.
    RunTool({"key", "Return"});
    ASSERT_TRUE(Eventually([&] { return !m_probe->FindClientByTitle("提示").has_value(); }));

    ASSERT_TRUE(m_client->MoveFrame(300, 200));
    std::this_thread::sleep_for(kManyTicks);
    EXPECT_EQ(FramePosition(), (Point{892, 68}));
    EXPECT_FALSE(IsOnTop());

    ClickControl(kSearchBox);
    // A non-empty search resumes docking to the client's current place and sends a request to the
    // service.
    RunTool({"type", "--delay", "20", "abc"});
    ClickControl(kSearchButton);
    EXPECT_TRUE(FrameReaches({1092, 218})) << "now at " << FramePosition().value_or(Point{});
    EXPECT_TRUE(Eventually([&] { return IsOnTop(); }));
    EXPECT_TRUE(m_service.WaitForRequests(1, 10s)) << "the search went out";
}

}  // namespace
}  // namespace melvora
