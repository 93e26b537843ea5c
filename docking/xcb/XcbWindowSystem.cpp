#include "docking/xcb/XcbWindowSystem.h"

#include <type_traits>

#include "docking/xcb/XcbConnection.h"
#include "docking/xcb/XcbWindowQueries.h"
#include "docking/xcb/XcbWindowWatch.h"

namespace melvora {

namespace {

// The lookup's "nothing sought" and "nothing found" are never windows; asking the server about
// them would only cost a round trip and an error.
bool IsNoWindow(WindowHandle handle) {
    return handle == kNoWindowSought || handle == kNoWindowFound;
}

}  // namespace

static_assert(std::is_same_v<WindowHandle, xcb_window_t>, "a handle is an X window id");

struct XcbWindowSystem::Parts {
    XcbConnection connection;
    XcbWindowWatch watch{connection};
};

XcbWindowSystem::XcbWindowSystem() : m_parts(std::make_unique<Parts>()) {}

XcbWindowSystem::~XcbWindowSystem() = default;

bool XcbWindowSystem::IsConnected() const {
    return m_parts->connection.IsReady();
}

bool XcbWindowSystem::SetAlwaysOnTop(WindowHandle window, bool onTop) {
    XcbConnection& connection = m_parts->connection;
    // The window manager only honours state requests for windows it manages; before the window
    // is mapped the request would be dropped, so it is reported as not made.
    if (!connection.IsReady() || !IsViewable(connection, window)) {
        return false;
    }
    xcb_ewmh_request_change_wm_state(&connection.Ewmh(), connection.ScreenNumber(), window,
                                     onTop ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                     connection.Ewmh()._NET_WM_STATE_ABOVE, XCB_NONE,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    return xcb_flush(connection.Get()) > 0;
}

void XcbWindowSystem::CollectVisibleWindows(std::vector<WindowEntry>& collected) {
    if (m_parts->connection.IsReady()) {
        m_parts->watch.CollectVisible(collected);
    }
}

bool XcbWindowSystem::IsWindowVisible(WindowHandle handle) {
    if (!m_parts->connection.IsReady() || IsNoWindow(handle)) {
        return false;
    }
    if (const std::optional<bool> known = m_parts->watch.KnownVisibility(handle)) {
        return *known;
    }
    return CollectVisibility(m_parts->connection, AskVisibility(m_parts->connection, handle));
}

std::optional<TargetRect> XcbWindowSystem::OuterRect(WindowHandle handle) {
    if (!m_parts->connection.IsReady() || IsNoWindow(handle)) {
        return std::nullopt;
    }
    return ReadOuterRect(m_parts->connection, handle);
}

void XcbWindowSystem::StopWatching() {
    if (m_parts->connection.IsReady()) {
        m_parts->watch.Stop();
    }
}

int XcbWindowSystem::EventDescriptor() const {
    return m_parts->connection.Descriptor();
}

WindowEvents XcbWindowSystem::TakeEvents() {
    // Taken even from a connection that broke meanwhile, so that what it had left is freed.
    return m_parts->watch.TakeEvents();
}

void XcbWindowSystem::Follow(WindowHandle handle) {
    if (m_parts->connection.IsReady()) {
        m_parts->watch.Follow(IsNoWindow(handle) ? xcb_window_t{XCB_WINDOW_NONE} : handle);
    }
}

}  // namespace melvora
