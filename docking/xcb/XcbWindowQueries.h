#pragma once

// What the window system reads about windows, each read sent first and collected later, so that
// many windows cost one round trip. Include only from the .cpp files of this library.

#include <optional>
#include <vector>

#include "docking/TargetRect.h"
#include "docking/WindowEntry.h"
#include "docking/xcb/XcbConnection.h"

namespace melvora {

// One top-level window as read: its entry, and whether it is visible (viewable, and not
// _NET_WM_STATE_HIDDEN, that is minimised).
struct XcbWindowInfo {
    WindowEntry entry;
    bool visible = false;
};

struct XcbVisibilityRequests {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t state;
};

struct XcbWindowRequests {
    xcb_window_t window;
    XcbVisibilityRequests visibility;
    xcb_get_property_cookie_t processId;
    xcb_get_property_cookie_t windowClass;
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t name;
};

XcbVisibilityRequests AskVisibility(XcbConnection& connection, xcb_window_t window);
// Collects both replies whatever the first one says.
bool CollectVisibility(XcbConnection& connection, const XcbVisibilityRequests& requests);

// Everything the lookup reads about one window: its process (_NET_WM_PID), its class (the class
// part of WM_CLASS), its title (_NET_WM_NAME, else WM_NAME) and its visibility.
XcbWindowRequests AskAbout(XcbConnection& connection, xcb_window_t window);
// Collects every reply, so none is left behind.
XcbWindowInfo CollectWindow(XcbConnection& connection, const XcbWindowRequests& requests);

// Whether a property change of `atom` on a window can change what CollectWindow reads.
bool IsReadProperty(XcbConnection& connection, xcb_atom_t atom);

struct XcbTopLevelWindows {
    std::vector<xcb_window_t> windows;
    // From the window manager's _NET_CLIENT_LIST; otherwise the root's children.
    bool fromClientList = false;
};

// The window manager's clients in its order; the root's children in stacking order without one.
XcbTopLevelWindows ReadTopLevelWindows(XcbConnection& connection);

// The outer rectangle: the client's own plus its border and the frame the manager reports in
// _NET_FRAME_EXTENTS. Empty when the window is gone.
std::optional<TargetRect> ReadOuterRect(XcbConnection& connection, xcb_window_t window);

// The ancestor of `window` that is a child of the root: its frame under a reparenting manager, the
// window itself without one. XCB_WINDOW_NONE when the window is gone.
xcb_window_t ReadTopLevelAncestor(XcbConnection& connection, xcb_window_t window);

// Whether the window and all its ancestors are mapped.
bool IsViewable(XcbConnection& connection, xcb_window_t window);

}  // namespace melvora
