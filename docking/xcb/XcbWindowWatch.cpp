#include "docking/xcb/XcbWindowWatch.h"

#include <algorithm>
#include <utility>

#include "docking/xcb/XcbReply.h"

namespace melvora {

namespace {

// Whatever could change what is read about a window: its properties, its mapping, its parent,
// its going; and its own moves, should it be the followed one.
constexpr uint32_t kWindowEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// A frame's moves and size changes.
constexpr uint32_t kFrameEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;

}  // namespace

void XcbWindowWatch::CollectVisible(std::vector<WindowEntry>& collected) {
    Update();
    for (const Watched& window : m_windows) {
        if (window.info.visible) {
            collected.push_back(window.info.entry);
        }
    }
}

std::optional<bool> XcbWindowWatch::KnownVisibility(xcb_window_t window) {
    ReadEvents();
    if (!m_watching || m_listStale) {
        return std::nullopt;
    }
    const Watched* watched = Find(window);
    if (watched == nullptr || watched->stale) {
        return std::nullopt;
    }
    return watched->info.visible;
}

WindowEvents XcbWindowWatch::TakeEvents() {
    ReadEvents();
    return std::exchange(m_pending, {});
}

void XcbWindowWatch::Follow(xcb_window_t window) {
    if (window == m_followed && !m_frameStale) {
        return;
    }
    StopFollowing();
    if (window == XCB_WINDOW_NONE || !m_watching) {
        return;
    }
    m_followed = window;
    // The window itself is watched as one of the list; under a reparenting manager a move shifts
    // only its frame, which is watched besides. A move made before this watch shows in the
    // rectangle read after it.
    const xcb_window_t frame = ReadTopLevelAncestor(m_connection, window);
    if (frame != XCB_WINDOW_NONE && frame != window) {
        m_connection.SelectEvents(frame, kFrameEvents);
        xcb_flush(m_connection.Get());
        m_followedFrame = frame;
    }
}

void XcbWindowWatch::Stop() {
    if (!m_watching) {
        return;
    }
    StopFollowing();
    m_connection.SelectEvents(m_connection.Root(), XCB_EVENT_MASK_NO_EVENT);
    for (const Watched& window : m_windows) {
        m_connection.SelectEvents(window.info.entry.handle, XCB_EVENT_MASK_NO_EVENT);
    }
    xcb_flush(m_connection.Get());
    m_windows.clear();
    m_watching = false;
    m_listStale = true;
    // Events already on their way are dropped as they come (see Handle).
    ReadEvents();
    m_pending = {};
}

void XcbWindowWatch::Update() {
    if (!m_watching) {
        m_watching = true;
        m_listStale = true;
        // Until the list has been read, the root's children may be the list.
        m_fromClientList = false;
        SelectRootEvents();
    }
    ReadEvents();
    if (m_listStale) {
        ReadList();
    }
    std::vector<XcbWindowRequests> requests;
    for (const Watched& window : m_windows) {
        if (window.stale) {
            requests.push_back(AskAbout(m_connection, window.info.entry.handle));
        }
    }
    auto request = requests.begin();
    for (Watched& window : m_windows) {
        if (window.stale) {
            window.info = CollectWindow(m_connection, *request++);
            window.stale = false;
        }
    }
}

void XcbWindowWatch::ReadList() {
    m_listStale = false;
    XcbTopLevelWindows topLevel = ReadTopLevelWindows(m_connection);
    if (topLevel.fromClientList != m_fromClientList) {
        m_fromClientList = topLevel.fromClientList;
        SelectRootEvents();
    }
    std::vector<Watched> windows;
    windows.reserve(topLevel.windows.size());
    for (const xcb_window_t handle : topLevel.windows) {
        if (Watched* known = Find(handle)) {
            windows.push_back(std::move(*known));
            // Taken over: no longer found among the old ones.
            known->info.entry.handle = XCB_WINDOW_NONE;
        } else {
            m_connection.SelectEvents(handle, kWindowEvents);
            windows.push_back({.info = {.entry = {.handle = handle}}, .stale = true});
        }
    }
    for (const Watched& old : m_windows) {
        const xcb_window_t handle = old.info.entry.handle;
        if (handle != XCB_WINDOW_NONE && handle != m_followedFrame) {
            m_connection.SelectEvents(handle, XCB_EVENT_MASK_NO_EVENT);
        }
    }
    m_windows = std::move(windows);
}

void XcbWindowWatch::ReadEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection.Get())) {
        const XcbReply<xcb_generic_event_t> owned(event);
        Handle(*event);
    }
    if (!m_connection.IsReady()) {
        m_windows.clear();
        m_watching = false;
        m_followed = XCB_WINDOW_NONE;
        m_followedFrame = XCB_WINDOW_NONE;
    }
}

// One switch over the kinds of event the watch asked for; splitting it would scatter the rules.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void XcbWindowWatch::Handle(const xcb_generic_event_t& event) {
    if (!m_watching) {
        return;
    }
    const xcb_window_t root = m_connection.Root();
    // Every structure event names the window it was selected on (`event`) before the window it
    // is about; CreateNotify names the parent there.
    switch (event.response_type & 0x7FU) {
        case XCB_PROPERTY_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (notify.window == root) {
                if (notify.atom == m_connection.Ewmh()._NET_CLIENT_LIST) {
                    ListChanged();
                }
            } else if (IsReadProperty(m_connection, notify.atom)) {
                MarkStale(notify.window);
            }
            return;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            // A manager that moves a frame tells the client so in a synthetic event of its own;
            // the frame's event has told of that move already, and a second step would find
            // nothing new.
            const bool synthetic = (event.response_type & 0x80U) != 0;
            const bool aboutFollowed =
                notify.window == m_followedFrame ||
                (notify.window == m_followed && !(synthetic && m_followedFrame != XCB_WINDOW_NONE));
            if (m_followed != XCB_WINDOW_NONE && aboutFollowed) {
                m_pending.followedMoved = true;
            }
            if (notify.event == root) {
                // Without a manager the root's stacking order is the list's order.
                ListChanged();
            }
            return;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY: {
            // Both events start alike: event, then window.
            const auto& notify = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            if (Find(notify.window) != nullptr) {
                MarkStale(notify.window);
            } else if (notify.event == root) {
                ListChanged();
            }
            return;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            if (notify.window == m_followedFrame) {
                m_frameStale = true;
            }
            if (Find(notify.window) != nullptr || notify.event == root) {
                ListChanged();
            }
            return;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
            if (notify.window == m_followed) {
                // Into another frame, or none: the watched frame is the wrong one now.
                m_frameStale = true;
                m_pending.followedMoved = true;
            }
            MarkStale(notify.window);
            if (notify.event == root) {
                ListChanged();
            }
            return;
        }
        case XCB_CREATE_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
        case XCB_GRAVITY_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_gravity_notify_event_t&>(event);
            if (notify.event == root) {
                ListChanged();
            }
            return;
        }
        default:
            // Errors among them: a watch asked of a window that had just gone, whose going is
            // announced on its own.
            return;
    }
}

XcbWindowWatch::Watched* XcbWindowWatch::Find(xcb_window_t window) {
    const auto found =
        std::find_if(m_windows.begin(), m_windows.end(),
                     [&](const Watched& watched) { return watched.info.entry.handle == window; });
    return found == m_windows.end() ? nullptr : &*found;
}

void XcbWindowWatch::MarkStale(xcb_window_t window) {
    if (Watched* watched = Find(window)) {
        watched->stale = true;
        m_pending.windowsChanged = true;
    }
}

void XcbWindowWatch::ListChanged() {
    m_listStale = true;
    m_pending.windowsChanged = true;
}

void XcbWindowWatch::SelectRootEvents() {
    // With a manager the list is a property of the root; without one it is the root's children.
    const uint32_t children = m_fromClientList ? 0U : uint32_t{XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    m_connection.SelectEvents(m_connection.Root(), XCB_EVENT_MASK_PROPERTY_CHANGE | children);
}

void XcbWindowWatch::StopFollowing() {
    if (m_followedFrame != XCB_WINDOW_NONE && Find(m_followedFrame) == nullptr) {
        m_connection.SelectEvents(m_followedFrame, XCB_EVENT_MASK_NO_EVENT);
    }
    m_followed = XCB_WINDOW_NONE;
    m_followedFrame = XCB_WINDOW_NONE;
    m_frameStale = false;
}

}  // namespace melvora
