/*
 * Drives XcbWindowSystem against a virtual X server started for each test, with a probe on its own
 * connection that creates, describes, minimises, moves, raises and destroys windows and reads back
 * what the manager made of them. Each test points DISPLAY at its server before it constructs the
 * window system, because that is where the constructor connects. The manager and the server act on
 * their own time, so most checks are retried through Eventually. Checks of announced events
 * instead wait on the window system's descriptor through TakeEventsUntil. Separate suites run a
 * server with no window manager, and a DISPLAY that no server answers.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "docking/ProcessWindowLookup.h"
#include "docking/WindowHandle.h"
#include "docking/xcb/XcbWindowSystem.h"
#include "testing/Eventually.h"
#include "testing/NamedChildProcess.h"
#include "testing/x11/FakeClient.h"
#include "testing/x11/VirtualDisplay.h"
#include "testing/x11/XWindowProbe.h"
#include "text/CodePage.h"

namespace melvora {
namespace {

using namespace literals;
using testing::FakeClient;
using testing::NamedChildProcess;
using testing::ScreenRect;
using testing::VirtualDisplay;
using testing::XWindowProbe;

using testing::Eventually;

// Each test gets a fresh server and probe. A failed ASSERT in SetUp ends the test before its body
// runs, so the body can use both without checking them.
class XcbWindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_display = VirtualDisplay::Start();
        ASSERT_NE(m_display, nullptr) << "Xvfb with openbox did not start";
        m_probe = XWindowProbe::Connect(m_display->Name());
        ASSERT_NE(m_probe, nullptr);
        // XcbWindowSystem connects where DISPLAY points, as the program does.
        setenv("DISPLAY", m_display->Name().c_str(), 1);
    }

    std::unique_ptr<VirtualDisplay> m_display;
    std::unique_ptr<XWindowProbe> m_probe;
};

// The window must be under management before the request is made. The request is retried until it
// reports success, and its result is then read back through the probe as the _NET_WM_STATE_ABOVE
// state.
TEST_F(XcbWindowSystemTest, PutsAManagedWindowIntoTheTopmostBandAndTakesItOut) {
    const WindowHandle window = m_probe->CreateMappedWindow("topmost", {100, 100, 200, 150});
    ASSERT_NE(window, 0U);
    ASSERT_TRUE(Eventually([&] { return m_probe->FindClientByTitle("topmost").has_value(); }));

    XcbWindowSystem windowSystem;
    ASSERT_TRUE(windowSystem.IsConnected());

    ASSERT_TRUE(Eventually([&] { return windowSystem.SetAlwaysOnTop(window, true); }));
    EXPECT_TRUE(Eventually([&] { return m_probe->HasWmState(window, "_NET_WM_STATE_ABOVE"); }));

    EXPECT_TRUE(windowSystem.SetAlwaysOnTop(window, false));
    EXPECT_TRUE(Eventually([&] { return !m_probe->HasWmState(window, "_NET_WM_STATE_ABOVE"); }));
}

TEST_F(XcbWindowSystemTest, RefusesAWindowThatIsNotOnScreen) {
    XcbWindowSystem windowSystem;
    ASSERT_TRUE(windowSystem.IsConnected());
    // No such window exists on a fresh server.
    EXPECT_FALSE(windowSystem.SetAlwaysOnTop(0x3fffff, true));
}

// Wraps ListWindows with a scratch vector that is thrown away, so a test sees only the list it
// ends with.
std::vector<WindowEntry> VisibleWindows(WindowLookup& lookup) {
    std::vector<WindowEntry> collected;
    std::vector<WindowEntry> windows;
    ListWindows(lookup, collected, windows);
    return windows;
}

// The pointer points into `windows` and is good only while that vector lives unchanged; it is
// nullptr when no entry carries the handle.
const WindowEntry* FindEntry(const std::vector<WindowEntry>& windows, WindowHandle handle) {
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const WindowEntry& entry) {
        return entry.handle == handle;
    });
    return found == windows.end() ? nullptr : &*found;
}

// Turns origin and size into the edge form that OuterRect reports, right = x + width and bottom =
// y + height. For example, {30, 40, 200, 100} becomes {30, 40, 230, 140}.
TargetRect ToTargetRect(const ScreenRect& rect) {
    return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

// Four windows are made. "hidden" is minimised, "plain" gets no description, so only the WM_NAME
// it was created with, and "last" gets a title of 200 characters. The test then checks the
// filtering, the order, the fallbacks and the cut of the title, and the process lookup built on
// them.
TEST_F(XcbWindowSystemTest, ListsVisibleClientsInTheManagersOrderWithProcessClassAndTitle) {
    const auto child = NamedChildProcess::WithComm("KuGou.exe");
    std::string longTitle;
    for (int i = 0; i < 200; ++i) {
        longTitle += "狗";
    }
    const WindowHandle first = m_probe->CreateMappedWindow("first", {10, 10, 100, 80});
    const WindowHandle hidden = m_probe->CreateMappedWindow("hidden", {20, 20, 100, 80});
    const WindowHandle unnamed = m_probe->CreateMappedWindow("plain", {30, 30, 100, 80});
    const WindowHandle last = m_probe->CreateMappedWindow("last", {40, 40, 100, 80});
    ASSERT_TRUE(m_probe->DescribeWindow(first, child.Pid(), "KuGou", "酷狗音乐"));
    ASSERT_TRUE(m_probe->DescribeWindow(hidden, child.Pid(), "KuGou", "hidden"));
    ASSERT_TRUE(m_probe->DescribeWindow(last, 4242, "LongOne", longTitle));
    // Depending on when the manager read it, the last window's title may be its WM_NAME or its
    // newer _NET_WM_NAME, so either one counts as managed.
    ASSERT_TRUE(Eventually([&] {
        return m_probe->FindClientByTitle("last").has_value() ||
               m_probe->FindClientByTitle(longTitle).has_value();
    }));
    ASSERT_TRUE(m_probe->RequestIconify(hidden));
    ASSERT_TRUE(Eventually([&] { return m_probe->HasWmState(hidden, "_NET_WM_STATE_HIDDEN"); }));

    XcbWindowSystem windowSystem;
    ASSERT_TRUE(windowSystem.IsConnected());
    std::vector<WindowEntry> windows;
    // The manager adds windows to its client list asynchronously, so the lookup is repeated until
    // the newest window shows.
    ASSERT_TRUE(Eventually([&] {
        windows = VisibleWindows(windowSystem);
        return FindEntry(windows, last) != nullptr;
    }));

    EXPECT_EQ(FindEntry(windows, hidden), nullptr) << "a minimised window is not visible";
    EXPECT_FALSE(windowSystem.IsWindowVisible(hidden));
    std::vector<WindowHandle> order;
    for (const WindowEntry& entry : windows) {
        order.push_back(entry.handle);
    }
    // With the minimised window dropped, the rest keep the manager's client-list order, which here
    // is their order of creation.
    EXPECT_EQ(order, (std::vector<WindowHandle>{first, unnamed, last}));

    const WindowEntry* kugou = FindEntry(windows, first);
    ASSERT_NE(kugou, nullptr);
    EXPECT_EQ(kugou->processId, child.Pid());
    // An X window carries no thread, so the field stays zero.
    EXPECT_EQ(kugou->threadId, 0U);
    EXPECT_EQ(kugou->className, Text("KuGou"));
    // The title is compared with the literal's GBK form, so titles reach WindowEntry in that code
    // page.
    EXPECT_EQ(kugou->title, "酷狗音乐"_gbk);

    const WindowEntry* plain = FindEntry(windows, unnamed);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->processId, 0U) << "no _NET_WM_PID";
    EXPECT_EQ(plain->title, Text("plain")) << "WM_NAME stands in for _NET_WM_NAME";
    EXPECT_TRUE(plain->className.empty());

    const WindowEntry* longOne = FindEntry(windows, last);
    ASSERT_NE(longOne, nullptr);
    // The title of 200 characters comes back exactly kWindowTextLimit long, so it is cut to the
    // limit.
    EXPECT_EQ(longOne->title.size(), kWindowTextLimit);
    EXPECT_EQ(longOne->processId, 4242U);

    std::vector<WindowEntry> collected;
    ProcessNameReader names;
    // "kugou.exe" finds the child named "KuGou.exe", so this lookup ignores case. The second call,
    // with an empty process name and the class "LongOne", finds the window described with that
    // class.
    EXPECT_EQ(FindProcessWindow(windowSystem, collected, names, "kugou.exe"), first);
    EXPECT_EQ(FindProcessWindow(windowSystem, collected, names, "", "LongOne"), last);
    EXPECT_EQ(FindProcessWindow(windowSystem, collected, names, "QQMusic.exe"), kNoWindowFound);
}

// A frame wider than the 320-pixel client shows that the outer rectangle is the manager's frame,
// not the client. Both are read in the same attempt because the frame is resized after it appears.
TEST_F(XcbWindowSystemTest, TheOuterRectangleIsTheFrameTheManagerDrew) {
    const WindowHandle window = m_probe->CreateMappedWindow("framed", {200, 150, 320, 240});
    ASSERT_TRUE(Eventually([&] { return m_probe->FrameExtentsOf(window).has_value(); }));
    XcbWindowSystem windowSystem;
    std::optional<ScreenRect> frame;
    // The manager sizes the frame around the client a moment after it has made it.
    ASSERT_TRUE(Eventually([&] {
        frame = m_probe->FrameRect(window);
        return frame && frame->width > 320 &&
               windowSystem.OuterRect(window) == std::optional(ToTargetRect(*frame));
    })) << "frame and outer rectangle disagree, or the frame adds nothing to the client";
    EXPECT_TRUE(windowSystem.IsWindowVisible(window));
}

// The window is gone before the window system exists. The three rounds check that the failed
// requests for it give the same answer each time, and the sentinel handles are refused alike.
TEST_F(XcbWindowSystemTest, AGoneWindowIsNeitherVisibleNorMeasurable) {
    const WindowHandle window = m_probe->CreateMappedWindow("short-lived", {10, 10, 50, 50});
    ASSERT_TRUE(Eventually([&] { return m_probe->IsManaged(window); }));
    m_probe->DestroyWindow(window);
    ASSERT_TRUE(Eventually([&] { return !m_probe->IsManaged(window); }));

    XcbWindowSystem windowSystem;
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(windowSystem.IsWindowVisible(window));
        EXPECT_EQ(windowSystem.OuterRect(window), std::nullopt);
    }
    EXPECT_FALSE(windowSystem.IsWindowVisible(kNoWindowSought));
    EXPECT_FALSE(windowSystem.IsWindowVisible(kNoWindowFound));
    EXPECT_EQ(windowSystem.OuterRect(kNoWindowFound), std::nullopt);
    // The connection is still good after the errors.
    EXPECT_TRUE(windowSystem.IsConnected());
    // The only window the test made is gone, so nothing is listed.
    EXPECT_TRUE(VisibleWindows(windowSystem).empty());
}

TEST_F(XcbWindowSystemTest, FindsTheStandInClientAndItsFrame) {
    const auto client = FakeClient::Start(MELVORA_FAKE_KUGOU, m_display->Name());
    ASSERT_NE(client, nullptr);
    XcbWindowSystem windowSystem;
    std::vector<WindowEntry> collected;
    ProcessNameReader names;

    const WindowHandle found = FindProcessWindow(windowSystem, collected, names, "KuGou.exe");
    EXPECT_EQ(found, client->Window());
    EXPECT_TRUE(windowSystem.IsWindowVisible(found));
    EXPECT_EQ(windowSystem.OuterRect(found), std::optional(TargetRect{100, 50, 900, 650}));

    // The minimised state reaches the watch only through the server's events, so the lookup is
    // retried until it finds nothing.
    ASSERT_TRUE(client->Minimise());
    EXPECT_TRUE(Eventually([&] {
        return FindProcessWindow(windowSystem, collected, names, "KuGou.exe") == kNoWindowFound;
    })) << "a minimised client has no visible window";
    EXPECT_FALSE(windowSystem.IsWindowVisible(found));
}

// Reduces entries to handles so that order can be compared as a whole.
std::vector<WindowHandle> Handles(const std::vector<WindowEntry>& windows) {
    std::vector<WindowHandle> handles;
    for (const WindowEntry& entry : windows) {
        handles.push_back(entry.handle);
    }
    return handles;
}

// The window system keeps what it read between lookups; every change must still reach the next
// lookups, or the cache would hold a stale answer for good.
TEST_F(XcbWindowSystemTest, LookupsKeepUpWithEveryChangeOfTheWatchedWindows) {
    const WindowHandle first = m_probe->CreateMappedWindow("first", {10, 10, 100, 80});
    const WindowHandle second = m_probe->CreateMappedWindow("second", {20, 20, 100, 80});
    ASSERT_TRUE(
        Eventually([&] { return m_probe->IsManaged(first) && m_probe->IsManaged(second); }));
    XcbWindowSystem windowSystem;
    std::vector<WindowEntry> windows;
    ASSERT_TRUE(Eventually([&] {
        windows = VisibleWindows(windowSystem);
        return Handles(windows) == std::vector<WindowHandle>{first, second};
    }));

    // A new process, class and title on a window already read must mark it for a fresh read; they
    // are not picked up by a new list.
    ASSERT_TRUE(m_probe->DescribeWindow(first, 4242, "Renamed", "改名"));
    EXPECT_TRUE(Eventually([&] {
        windows = VisibleWindows(windowSystem);
        const WindowEntry* entry = FindEntry(windows, first);
        return entry != nullptr && entry->title == "改名"_gbk && entry->processId == 4242 &&
               entry->className == Text("Renamed");
    })) << "title, process and class changes are seen";

    ASSERT_TRUE(m_probe->RequestIconify(second));
    EXPECT_TRUE(Eventually([&] {
        return FindEntry(VisibleWindows(windowSystem), second) == nullptr;
    })) << "a minimised window drops out";
    EXPECT_FALSE(windowSystem.IsWindowVisible(second));

    // The third window's arrival changes the client list itself, so the list is read again and the
    // new window is appended after the kept ones.
    const WindowHandle third = m_probe->CreateMappedWindow("third", {30, 30, 100, 80});
    EXPECT_TRUE(Eventually([&] {
        return Handles(VisibleWindows(windowSystem)) == std::vector<WindowHandle>{first, third};
    })) << "a new window comes in at the end of the list";
    EXPECT_TRUE(windowSystem.IsWindowVisible(third));

    m_probe->DestroyWindow(first);
    EXPECT_TRUE(Eventually([&] {
        return Handles(VisibleWindows(windowSystem)) == std::vector<WindowHandle>{third};
    })) << "a destroyed window goes";

    // StopWatching drops what was read. The check runs once, not through Eventually, so the first
    // lookup after the pause must read everything afresh.
    windowSystem.StopWatching();
    EXPECT_EQ(Handles(VisibleWindows(windowSystem)), std::vector<WindowHandle>{third})
        << "after a pause the windows are read afresh";
}

// Takes the window system's events as they come, waiting on its descriptor in between, until
// what was taken satisfies `wanted` (or a guard of ten seconds has passed).
WindowEvents TakeEventsUntil(XcbWindowSystem& windowSystem,
                             const std::function<bool(const WindowEvents&)>& wanted) {
    // Events can arrive across several calls, so the flags are merged with |= and none taken
    // earlier is lost.
    WindowEvents taken;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The 100 ms poll bounds each wait so the deadline is checked often. A timeout or a failed
    // poll just loops. On the deadline the merged flags come back unmet, and the caller's EXPECT
    // fails.
    for (;;) {
        taken |= windowSystem.TakeEvents();
        if (wanted(taken) || std::chrono::steady_clock::now() >= deadline) {
            return taken;
        }
        pollfd descriptor{.fd = windowSystem.EventDescriptor(), .events = POLLIN, .revents = 0};
        poll(&descriptor, 1, 100);
    }
}

// Predicate for TakeEventsUntil: stop once a change to what the lookups read has been announced.
bool WindowsChanged(const WindowEvents& events) {
    return events.windowsChanged;
}

// Predicate for TakeEventsUntil: stop once a move of the followed window has been announced.
bool FollowedMoved(const WindowEvents& events) {
    return events.followedMoved;
}

// What the docking waits for instead of asking again and again: the events of the watched
// windows, announced on the descriptor.
TEST_F(XcbWindowSystemTest, AnnouncesNewAndMinimisedWindowsAndMovesOfTheFollowedOneOnly) {
    const auto client = FakeClient::Start(MELVORA_FAKE_KUGOU, m_display->Name());
    ASSERT_NE(client, nullptr);
    const WindowHandle other = m_probe->CreateMappedWindow("other", {500, 400, 200, 100});
    ASSERT_TRUE(Eventually([&] { return m_probe->IsManaged(other); }));
    XcbWindowSystem windowSystem;
    ASSERT_GE(windowSystem.EventDescriptor(), 0);
    std::vector<WindowEntry> collected;
    ProcessNameReader names;
    ASSERT_EQ(FindProcessWindow(windowSystem, collected, names, "KuGou.exe"), client->Window());
    windowSystem.Follow(client->Window());
    // Drops whatever the setup lookups and Follow took in, so the flags checked below come only
    // from the moves.
    windowSystem.TakeEvents();

    // The manager handles the two requests in turn, so the other window's move has been
    // announced, or not, by the time the client's is.
    ASSERT_TRUE(m_probe->MoveWindow(other, 600, 450));
    ASSERT_TRUE(client->MoveFrame(300, 200));
    WindowEvents events = TakeEventsUntil(windowSystem, FollowedMoved);
    EXPECT_TRUE(events.followedMoved);
    EXPECT_FALSE(events.windowsChanged) << "a move changes nothing the lookups read";
    // The frame keeps its 800 by 600 size at the new corner (300, 200), which gives {300, 200,
    // 1100, 800}.
    EXPECT_EQ(windowSystem.OuterRect(client->Window()),
              std::optional(TargetRect{300, 200, 1100, 800}));

    const WindowHandle third = m_probe->CreateMappedWindow("third", {30, 30, 100, 80});
    // The new window is announced as a list change, and a later lookup must then list it.
    events = TakeEventsUntil(windowSystem, WindowsChanged);
    EXPECT_TRUE(events.windowsChanged) << "a new window";
    EXPECT_TRUE(Eventually([&] {
        windowSystem.TakeEvents();
        return FindEntry(VisibleWindows(windowSystem), third) != nullptr;
    }));

    ASSERT_TRUE(client->Minimise());
    // Minimising announces a change, and after it the window's visibility must read false.
    EXPECT_TRUE(TakeEventsUntil(windowSystem, WindowsChanged).windowsChanged) << "minimised";
    EXPECT_TRUE(Eventually([&] {
        windowSystem.TakeEvents();
        return !windowSystem.IsWindowVisible(client->Window());
    }));
}

// Without a window manager the followed window is a child of the root and moves itself.
TEST(XcbWindowSystemWithoutManagerTest, AnnouncesMovesOfTheFollowedWindow) {
    // Without a manager no frame exists, so the followed window's own ConfigureNotify carries the
    // move.
    const auto display = VirtualDisplay::Start({.windowManager = false});
    ASSERT_NE(display, nullptr);
    const auto probe = XWindowProbe::Connect(display->Name());
    ASSERT_NE(probe, nullptr);
    setenv("DISPLAY", display->Name().c_str(), 1);
    const WindowHandle window = probe->CreateMappedWindow("followed", {30, 40, 200, 100});
    XcbWindowSystem windowSystem;
    // Waiting until the one window is listed ensures the watch is running before Follow, since
    // Follow does nothing while the watch has stopped.
    ASSERT_TRUE(Eventually([&] { return VisibleWindows(windowSystem).size() == 1; }));
    windowSystem.Follow(window);
    windowSystem.TakeEvents();

    ASSERT_TRUE(probe->MoveWindow(window, 300, 40));
    EXPECT_TRUE(TakeEventsUntil(windowSystem, FollowedMoved).followedMoved);
    // The rectangle is the window itself: 200 by 100 at its new corner (300, 40).
    EXPECT_EQ(windowSystem.OuterRect(window), std::optional(TargetRect{300, 40, 500, 140}));
}

// Without a manager the list is the root's mapped children, bottom to top. Titles and the process
// still come from the same properties.
TEST(XcbWindowSystemWithoutManagerTest, ListsTheRootsMappedChildren) {
    const auto display = VirtualDisplay::Start({.windowManager = false});
    ASSERT_NE(display, nullptr);
    const auto probe = XWindowProbe::Connect(display->Name());
    ASSERT_NE(probe, nullptr);
    setenv("DISPLAY", display->Name().c_str(), 1);
    const WindowHandle shown = probe->CreateMappedWindow("shown", {30, 40, 200, 100});
    const WindowHandle other = probe->CreateMappedWindow("other", {300, 40, 200, 100});
    ASSERT_TRUE(probe->DescribeWindow(other, 77, "Other", "其他"));

    XcbWindowSystem windowSystem;
    ASSERT_TRUE(windowSystem.IsConnected());
    std::vector<WindowEntry> windows;
    ASSERT_TRUE(Eventually([&] {
        windows = VisibleWindows(windowSystem);
        return windows.size() == 2;
    }));
    EXPECT_EQ(windows[0].handle, shown);
    EXPECT_EQ(windows[0].title, Text("shown"));
    EXPECT_EQ(windows[1].handle, other);
    EXPECT_EQ(windows[1].processId, 77U);
    EXPECT_EQ(windows[1].title, "其他"_gbk);
    // No frame surrounds the window, so its outer rectangle is its own geometry.
    EXPECT_EQ(windowSystem.OuterRect(shown), std::optional(TargetRect{30, 40, 230, 140}));

    // Raising "shown" puts it at the top of the stacking order, so it moves to the end of the
    // list.
    probe->RaiseWindow(shown);
    EXPECT_TRUE(Eventually([&] {
        return Handles(VisibleWindows(windowSystem)) == std::vector<WindowHandle>{other, shown};
    })) << "the root's children come in stacking order, and a raise changes it";

    probe->DestroyWindow(shown);
    EXPECT_TRUE(Eventually(
        [&] { return Handles(VisibleWindows(windowSystem)) == std::vector<WindowHandle>{other}; }));
}

// DISPLAY points at a display that the test expects no server to answer. Every request then fails
// softly, with its empty or false result.
TEST(XcbWindowSystemWithoutServerTest, FailsSoftlyWhenNoDisplayCanBeReached) {
    setenv("DISPLAY", ":65000", 1);
    XcbWindowSystem windowSystem;
    EXPECT_FALSE(windowSystem.IsConnected());
    EXPECT_FALSE(windowSystem.SetAlwaysOnTop(0x1400007, true));
    std::vector<WindowEntry> collected;
    ProcessNameReader names;
    EXPECT_EQ(FindProcessWindow(windowSystem, collected, names, "KuGou.exe"), kNoWindowFound);
    EXPECT_FALSE(windowSystem.IsWindowVisible(0x1400007));
    EXPECT_EQ(windowSystem.OuterRect(0x1400007), std::nullopt);
}

}  // namespace
}  // namespace melvora
