#pragma once

// Small pieces every xcb client of the test tools needs, beside the program's own owner of xcb
// replies (XcbReply, TakeReply). Only for .cpp files that include <xcb/xcb.h> themselves.

#include <xcb/xcb.h>

#include <optional>

#include "docking/xcb/XcbReply.h"

namespace melvora::testing {

// The screen `screenNumber` of a connection, as xcb_connect reported it; null when the server
// has no such screen.
inline xcb_screen_t* ScreenOf(xcb_connection_t* connection, int screenNumber) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    return screens.rem > 0 ? screens.data : nullptr;
}

// The outermost ancestor of `window` below the root, which is its frame under a reparenting
// manager; empty when the window is gone.
inline std::optional<xcb_window_t> FrameOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_window_t current = window;
    for (;;) {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr));
        if (!tree) {
            return std::nullopt;
        }
        if (tree->parent == tree->root) {
            return current;
        }
        current = tree->parent;
    }
}

}  // namespace melvora::testing
