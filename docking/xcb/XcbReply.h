#pragma once

// The owner of what xcb hands over: replies, errors and events, which xcb allocates with malloc
// and leaves to the caller to free. Include only from .cpp files that include <xcb/xcb.h>
// themselves; it keeps xcb out of every header that a non-X part of the program sees.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace melvora {

struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};

// One reply, error or event, freed on every path.
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, XcbFree>;

// Collects one reply. An error (a window that vanished) is freed here and yields no reply; left
// to xcb it would pile up in the event queue, which a connection that reads no events never
// empties.
template <typename Reply, typename Cookie>
XcbReply<Reply> TakeReply(xcb_connection_t* connection, Cookie cookie,
                          Reply* (*fetch)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
    xcb_generic_error_t* error = nullptr;
    XcbReply<Reply> reply(fetch(connection, cookie, &error));
    std::free(error);
    return reply;
}

}  // namespace melvora
