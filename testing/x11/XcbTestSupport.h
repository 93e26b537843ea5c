#pragma once

// Small pieces every xcb client of the test tools needs, beside the program's own owner of xcb
// replies (XcbReply, TakeReply). Only for .cpp files that include <xcb/xcb.h> themselves.

#include <xcb/xcb.h>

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

}  // namespace melvora::testing
