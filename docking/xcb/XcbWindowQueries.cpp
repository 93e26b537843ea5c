/*
 * Reads window facts over xcb in two halves: the Ask functions only send requests and return their
 * cookies, and the Collect functions later wait for the replies, so a caller can send for many
 * windows before waiting once. Every reply passes through TakeReply, which frees any error. The
 * views that PropertyBytes and PropertyItems return point into a reply and stay valid only while
 * that reply lives. The Read functions and IsViewable send and wait in one step.
 */
#include "docking/xcb/XcbWindowQueries.h"

#include <algorithm>
#include <string_view>

#include "docking/WindowText.h"
#include "docking/xcb/XcbReply.h"

namespace melvora {

namespace {

using PropertyReply = XcbReply<xcb_get_property_reply_t>;

PropertyReply TakeProperty(XcbConnection& connection, xcb_get_property_cookie_t cookie) {
    return TakeReply(connection.Get(), cookie, &xcb_get_property_reply);
}

// xcb_get_property_value_length counts bytes, so the view spans the whole value whatever its
// format.
std::string_view PropertyBytes(const xcb_get_property_reply_t& reply) {
    return {static_cast<const char*>(xcb_get_property_value(&reply)),
            static_cast<size_t>(xcb_get_property_value_length(&reply))};
}

// The 32-bit items of a property of the given type; empty when it is missing or of another kind.
template <typename Item>
std::basic_string_view<Item> PropertyItems(const PropertyReply& reply, xcb_atom_t type) {
    static_assert(sizeof(Item) == 4);
    // A missing reply (an error), a different type or a non-32-bit format all give an empty view,
    // which callers treat as "not set".
    if (!reply || reply->type != type || reply->format != 32) {
        return {};
    }
    // The byte length divided by 4 gives the item count, e.g. 12 bytes give 3 items.
    return {static_cast<const Item*>(xcb_get_property_value(reply.get())),
            static_cast<size_t>(xcb_get_property_value_length(reply.get())) / sizeof(Item)};
}

// Enough of a UTF-8 title for 254 GBK bytes even when every character takes four bytes.
constexpr uint32_t kTitleLongs = 256;
// WM_CLASS holds the instance name before the class name.
constexpr uint32_t kClassLongs = 1024;
// Room for 65536 window ids in _NET_CLIENT_LIST.
constexpr uint32_t kListLongs = 65536;

}  // namespace

XcbVisibilityRequests AskVisibility(XcbConnection& connection, xcb_window_t window) {
    // Up to 64 state atoms are read from _NET_WM_STATE.
    return {.attributes = xcb_get_window_attributes(connection.Get(), window),
            .state =
                connection.GetProperty(window, connection.Ewmh()._NET_WM_STATE, XCB_ATOM_ATOM, 64)};
}

// Viewable (for a client under a reparenting manager: the client window itself is mapped) and
// not minimised.
bool CollectVisibility(XcbConnection& connection, const XcbVisibilityRequests& requests) {
    const auto attributes =
        TakeReply(connection.Get(), requests.attributes, &xcb_get_window_attributes_reply);
    // Both replies are taken before the early return, so neither is left waiting on the
    // connection.
    const PropertyReply state = TakeProperty(connection, requests.state);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
        return false;
    }
    // A window with no _NET_WM_STATE gives an empty list and so counts as visible once it is
    // viewable.
    const auto states = PropertyItems<xcb_atom_t>(state, XCB_ATOM_ATOM);
    return std::find(states.begin(), states.end(), connection.Ewmh()._NET_WM_STATE_HIDDEN) ==
           states.end();
}

XcbWindowRequests AskAbout(XcbConnection& connection, xcb_window_t window) {
    xcb_ewmh_connection_t& ewmh = connection.Ewmh();
    // All six requests go out before any reply is awaited; CollectWindow must be called for the
    // result to take them back.
    return {
        .window = window,
        .visibility = AskVisibility(connection, window),
        .processId = connection.GetProperty(window, ewmh._NET_WM_PID, XCB_ATOM_CARDINAL, 1),
        .windowClass =
            connection.GetProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kClassLongs),
        .netName = connection.GetProperty(window, ewmh._NET_WM_NAME, ewmh.UTF8_STRING, kTitleLongs),
        .name = connection.GetProperty(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY,
                                       kTitleLongs)};
}

XcbWindowInfo CollectWindow(XcbConnection& connection, const XcbWindowRequests& requests) {
    XcbWindowInfo info{.entry = {.handle = requests.window},
                       .visible = CollectVisibility(connection, requests.visibility)};
    // Every reply is taken up front, whatever the checks below decide, so none is left behind.
    const PropertyReply processId = TakeProperty(connection, requests.processId);
    const PropertyReply windowClass = TakeProperty(connection, requests.windowClass);
    const PropertyReply netName = TakeProperty(connection, requests.netName);
    const PropertyReply name = TakeProperty(connection, requests.name);
    const xcb_atom_t utf8String = connection.Ewmh().UTF8_STRING;
    WindowEntry& entry = info.entry;
    const auto pid = PropertyItems<uint32_t>(processId, XCB_ATOM_CARDINAL);
    // A window without _NET_WM_PID gets processId 0.
    entry.processId = pid.empty() ? 0 : pid.front();
    if (windowClass && windowClass->type == XCB_ATOM_STRING) {
        // "instance\0class\0"
        const std::string_view both = PropertyBytes(*windowClass);
        // For "xterm\0XTerm\0" instanceEnd is 5 and rest is "XTerm\0", giving the class "XTerm".
        // With no NUL the class stays empty; with no second NUL the class runs to the end of the
        // value.
        const size_t instanceEnd = both.find('\0');
        if (instanceEnd != std::string_view::npos) {
            const std::string_view rest = both.substr(instanceEnd + 1);
            entry.className = WindowTextFromLatin1(rest.substr(0, rest.find('\0')));
        }
    }
    // The title is taken from the first of these that has it: _NET_WM_NAME as UTF-8, then WM_NAME
    // as UTF-8, then WM_NAME of any other type read as Latin-1. A type of NONE means WM_NAME is
    // missing, and the title then stays empty.
    if (netName && netName->type == utf8String) {
        entry.title = WindowTextFromUtf8(PropertyBytes(*netName));
    } else if (name && name->type == utf8String) {
        entry.title = WindowTextFromUtf8(PropertyBytes(*name));
    } else if (name && name->type != XCB_ATOM_NONE) {
        // STRING is ISO 8859-1; COMPOUND_TEXT starts out the same way.
        entry.title = WindowTextFromLatin1(PropertyBytes(*name));
    }
    return info;
}

bool IsReadProperty(XcbConnection& connection, xcb_atom_t atom) {
    const xcb_ewmh_connection_t& ewmh = connection.Ewmh();
    const xcb_atom_t read[] = {ewmh._NET_WM_PID, XCB_ATOM_WM_CLASS, ewmh._NET_WM_NAME,
                               XCB_ATOM_WM_NAME, ewmh._NET_WM_STATE};
    // These are the five properties that AskAbout reads.
    return std::find(std::begin(read), std::end(read), atom) != std::end(read);
}

XcbTopLevelWindows ReadTopLevelWindows(XcbConnection& connection) {
    const PropertyReply clients = TakeProperty(
        connection, connection.GetProperty(connection.Root(), connection.Ewmh()._NET_CLIENT_LIST,
                                           XCB_ATOM_WINDOW, kListLongs));
    // Used only when the property exists with type WINDOW; otherwise the root's children are
    // listed instead.
    if (clients && clients->type == XCB_ATOM_WINDOW) {
        const auto items = PropertyItems<xcb_window_t>(clients, XCB_ATOM_WINDOW);
        return {.windows = {items.begin(), items.end()}, .fromClientList = true};
    }
    const auto tree =
        TakeReply(connection.Get(), xcb_query_tree(connection.Get(), connection.Root()),
                  &xcb_query_tree_reply);
    // When the tree cannot be read, the list is empty and fromClientList stays false.
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The ids are copied into the vector before `tree`, which owns the children array, is freed.
    return {.windows = {children, children + xcb_query_tree_children_length(tree.get())}};
}

std::optional<TargetRect> ReadOuterRect(XcbConnection& connection, xcb_window_t window) {
    xcb_connection_t* const xcb = connection.Get();
    // All three requests are sent before any reply is awaited, so the rectangle costs one round
    // trip.
    const auto geometryCookie = xcb_get_geometry(xcb, window);
    const auto originCookie = xcb_translate_coordinates(xcb, window, connection.Root(), 0, 0);
    const auto extentsCookie =
        connection.GetProperty(window, connection.Ewmh()._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
    const auto geometry = TakeReply(xcb, geometryCookie, &xcb_get_geometry_reply);
    const auto origin = TakeReply(xcb, originCookie, &xcb_translate_coordinates_reply);
    const PropertyReply extentsReply = TakeProperty(connection, extentsCookie);
    // Missing frame extents do not fail the read; only geometry and position are required.
    if (!geometry || !origin) {
        return std::nullopt;
    }
    // The frame around the client, as the window manager reports it; none without one.
    const auto extents = PropertyItems<uint32_t>(extentsReply, XCB_ATOM_CARDINAL);
    const auto extent = [&](size_t index) {
        // Only a full four-item _NET_FRAME_EXTENTS is used, in the order left, right, top, bottom.
        // For example, origin (100,50), a size of 800×600, border 0 and extents 2,2,30,2 give left
        // 98, top 20, right 902, bottom 652.
        return extents.size() == 4 ? static_cast<int32_t>(extents[index]) : 0;
    };
    const int32_t border = geometry->border_width;
    return TargetRect{
        .left = origin->dst_x - border - extent(0),
        .top = origin->dst_y - border - extent(2),
        .right = origin->dst_x + geometry->width + border + extent(1),
        .bottom = origin->dst_y + geometry->height + border + extent(3),
    };
}

xcb_window_t ReadTopLevelAncestor(XcbConnection& connection, xcb_window_t window) {
    xcb_window_t current = window;
    // Climbs one parent per round trip until the parent is the root.
    for (;;) {
        const auto tree = TakeReply(connection.Get(), xcb_query_tree(connection.Get(), current),
                                    &xcb_query_tree_reply);
        if (!tree) {
            return XCB_WINDOW_NONE;
        }
        // A parent of NONE means `current` is itself a root, which is then returned unchanged.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) {
            return current;
        }
        current = tree->parent;
    }
}

bool IsViewable(XcbConnection& connection, xcb_window_t window) {
    const auto reply =
        TakeReply(connection.Get(), xcb_get_window_attributes(connection.Get(), window),
                  &xcb_get_window_attributes_reply);
    // An error reply (a window that is gone) counts as not viewable.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace melvora
