#pragma once

#include <vector>

#include "docking/WindowSystem.h"
#include "text/FileDescriptor.h"

namespace melvora {

// A window system that records what it is asked and shows an in-memory set of windows, for tests
// of the code that drives it. Like a real one it announces changes only while it is watched (from
// the first lookup until StopWatching): its descriptor turns readable, and TakeEvents says what
// changed.
class FakeWindowSystem : public WindowSystem {
public:
    struct AlwaysOnTopRequest {
        WindowHandle window = 0;
        bool onTop = false;
        friend bool operator==(const AlwaysOnTopRequest&, const AlwaysOnTopRequest&) = default;
    };

    // One top-level window of another program.
    struct Window {
        WindowEntry entry;
        TargetRect outerRect;
        bool visible = true;
        // Closes right after its visibility has been tested, before its rectangle is read.
        bool closesWhenTested = false;
    };

    FakeWindowSystem();

    bool SetAlwaysOnTop(WindowHandle window, bool onTop) override;
    void CollectVisibleWindows(std::vector<WindowEntry>& collected) override;
    bool IsWindowVisible(WindowHandle handle) override;
    std::optional<TargetRect> OuterRect(WindowHandle handle) override;
    void StopWatching() override;
    [[nodiscard]] int EventDescriptor() const override { return m_events.Get(); }
    WindowEvents TakeEvents() override;
    void Follow(WindowHandle handle) override { m_followed = handle; }

    // Whether the next always-on-top requests succeed (they do unless told otherwise).
    void SetAvailable(bool available) { m_available = available; }
    // Every always-on-top request made, successful or not, in order.
    [[nodiscard]] const std::vector<AlwaysOnTopRequest>& AlwaysOnTopRequests() const {
        return m_requests;
    }

    // The windows, in the order the window system keeps them.
    void SetWindows(std::vector<Window> windows);
    // Changes the outer rectangle of the window with `handle`, as a move by its owner would.
    void MoveWindow(WindowHandle handle, const TargetRect& outerRect);
    void SetVisible(WindowHandle handle, bool visible);
    // How often the windows were enumerated.
    [[nodiscard]] int EnumerationCount() const { return m_enumerations; }
    // Whether changes are announced now.
    [[nodiscard]] bool IsWatching() const { return m_watching; }
    [[nodiscard]] WindowHandle Followed() const { return m_followed; }
    // Whether announced changes wait to be taken.
    [[nodiscard]] bool HasPendingEvents() const { return m_pending.Any(); }

private:
    Window* Find(WindowHandle handle);
    void Announce(const WindowEvents& events);

    std::vector<AlwaysOnTopRequest> m_requests;
    bool m_available = true;
    std::vector<Window> m_windows;
    int m_enumerations = 0;
    bool m_watching = false;
    WindowHandle m_followed = kNoWindowFound;
    WindowEvents m_pending;
    // An eventfd: readable while m_pending holds something.
    FileDescriptor m_events;
};

}  // namespace melvora
