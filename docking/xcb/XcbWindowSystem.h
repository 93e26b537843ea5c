#pragma once

#include <memory>

#include "docking/WindowSystem.h"

namespace melvora {

// The window system of an X server reached through xcb, with the EWMH requests and properties of
// a modern window manager. Without a reachable X server every request fails softly, no window is
// seen and nothing is announced.
//
// Top-level windows are the window manager's _NET_CLIENT_LIST in its order, or the root's
// children when no EWMH manager runs. A window is visible when it is viewable and not
// _NET_WM_STATE_HIDDEN (minimised); its process is _NET_WM_PID, its class the class part of
// WM_CLASS and its title _NET_WM_NAME, else WM_NAME. What was read is kept and watched through X
// events (see XcbWindowWatch), so a lookup in which no window changed makes no round trip, and
// the events are what TakeEvents reports; the window's rectangle is always read afresh.
class XcbWindowSystem : public WindowSystem {
public:
    // Connects to the display named by DISPLAY.
    XcbWindowSystem();
    ~XcbWindowSystem() override;
    XcbWindowSystem(const XcbWindowSystem&) = delete;
    XcbWindowSystem& operator=(const XcbWindowSystem&) = delete;

    [[nodiscard]] bool IsConnected() const;

    bool SetAlwaysOnTop(WindowHandle window, bool onTop) override;
    void CollectVisibleWindows(std::vector<WindowEntry>& collected) override;
    bool IsWindowVisible(WindowHandle handle) override;
    std::optional<TargetRect> OuterRect(WindowHandle handle) override;
    void StopWatching() override;
    [[nodiscard]] int EventDescriptor() const override;
    WindowEvents TakeEvents() override;
    void Follow(WindowHandle handle) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace melvora
