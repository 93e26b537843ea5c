#pragma once

// Include only from the .cpp files of this library.

#include <optional>
#include <vector>

#include "docking/WindowEvents.h"
#include "docking/xcb/XcbConnection.h"
#include "docking/xcb/XcbWindowQueries.h"

namespace melvora {

// The top-level windows as last read, kept exact by the X server's events: from the first read
// on, the root and every window read announce each change that could alter what was read (the
// list, a window's mapping, state, process, class or title), and the next read asks again about
// those windows only. The watch is asked for before each read, in the same request stream, so no
// change slips between the two. One window can also be followed: the moves and size changes of
// it and of its frame are announced too.
class XcbWindowWatch {
public:
    explicit XcbWindowWatch(XcbConnection& connection) : m_connection(connection) {}
    XcbWindowWatch(const XcbWindowWatch&) = delete;
    XcbWindowWatch& operator=(const XcbWindowWatch&) = delete;

    // Brings the windows up to date and appends the visible ones to `collected`, in the list's
    // order; they are watched from now on.
    void CollectVisible(std::vector<WindowEntry>& collected);
    // The visibility of `window` as read, when it is among the windows and nothing announced a
    // change of it since; empty otherwise.
    std::optional<bool> KnownVisibility(xcb_window_t window);

    // What the events that arrived since the last call changed, those that reads took in passing
    // included.
    WindowEvents TakeEvents();

    // Follows `window` (XCB_WINDOW_NONE: none) and its frame. Costs a round trip or two when the
    // window differs from the one followed.
    void Follow(xcb_window_t window);

    // Asks for no more events and forgets what was read.
    void Stop();

private:
    struct Watched {
        XcbWindowInfo info;
        // Announced as changed since it was read.
        bool stale = true;
    };

    void Update();
    void ReadList();
    void ReadEvents();
    void Handle(const xcb_generic_event_t& event);
    Watched* Find(xcb_window_t window);
    void MarkStale(xcb_window_t window);
    void ListChanged();
    void SelectRootEvents();
    void StopFollowing();

    XcbConnection& m_connection;
    std::vector<Watched> m_windows;
    bool m_watching = false;
    bool m_listStale = true;
    // The list comes from the window manager; without one the root's children are the list, and
    // every change among them counts.
    bool m_fromClientList = false;
    xcb_window_t m_followed = XCB_WINDOW_NONE;
    // The followed window's child of the root, when that is not the window itself.
    xcb_window_t m_followedFrame = XCB_WINDOW_NONE;
    bool m_frameStale = false;
    WindowEvents m_pending;
};

}  // namespace melvora
