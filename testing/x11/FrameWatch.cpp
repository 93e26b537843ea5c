/*
 * Records each position the X server reports for a watched window's frame. The private Connection
 * finds the frame, selects structure events on it and appends each ConfigureNotify for a watched
 * frame. FrameWatch keeps a per-window count of the moves its waits have already offered.
 */
#include "testing/x11/FrameWatch.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>

#include "testing/x11/XcbTestSupport.h"

namespace melvora::testing {

class FrameWatch::Connection {
public:
    // xcb_connect hands back a connection object even on failure, so the error check comes first
    // and the destructor can disconnect in either case.
    explicit Connection(const std::string& displayName) {
        int screenNumber = 0;
        m_connection = xcb_connect(displayName.c_str(), &screenNumber);
        m_usable = xcb_connection_has_error(m_connection) == 0 &&
                   ScreenOf(m_connection, screenNumber) != nullptr;
    }
    ~Connection() { xcb_disconnect(m_connection); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] bool IsUsable() const { return m_usable; }

    bool Watch(uint32_t window) {
        const std::optional<xcb_window_t> frame = FrameOf(m_connection, window);
        if (!frame) {
            return false;
        }
        m_frames[window] = *frame;
        // Opens an empty list for the frame; TakeWaiting records moves only for frames that have a
        // list. Watching again keeps the moves already recorded.
        m_moves[*frame];
        const uint32_t events[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        // StructureNotify on the frame makes the server report each move or resize of it as a
        // ConfigureNotify.
        xcb_change_window_attributes(m_connection, *frame, XCB_CW_EVENT_MASK, events);
        // A round trip, so that every move from here on is reported.
        XcbReply<xcb_get_input_focus_reply_t> done(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return done != nullptr;
    }

    // Takes the reports that have come; waits up to `wait` for the first when none has.
    void Take(std::chrono::milliseconds wait) {
        // Any event counts as taken, even one about another window, and then no wait happens;
        // WaitUntil simply loops until its deadline.
        if (!TakeWaiting() && wait.count() > 0) {
            pollfd descriptor{
                .fd = xcb_get_file_descriptor(m_connection), .events = POLLIN, .revents = 0};
            poll(&descriptor, 1, static_cast<int>(wait.count()));
            TakeWaiting();
        }
    }

    const std::vector<Move>& MovesOf(uint32_t window) {
        static const std::vector<Move> none;
        const auto frame = m_frames.find(window);
        // Unwatched windows share a static empty list, so the returned reference outlives the
        // call.
        return frame == m_frames.end() ? none : m_moves[frame->second];
    }

private:
    bool TakeWaiting() {
        bool any = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const XcbReply<xcb_generic_event_t> owned(event);
            any = true;
            // The 0x7F mask clears the bit that marks events sent with SendEvent, so those are
            // handled like the others.
            if ((event->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY) {
                continue;
            }
            const auto* notify = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            const auto moves = m_moves.find(notify->window);
            if (moves != m_moves.end()) {
                moves->second.push_back({notify->x, notify->y, Clock::now()});
            }
        }
        return any;
    }

    xcb_connection_t* m_connection = nullptr;
    bool m_usable = false;
    // Watched window → its frame.
    std::map<uint32_t, xcb_window_t> m_frames;
    // Frame → its moves.
    std::map<xcb_window_t, std::vector<Move>> m_moves;
};

FrameWatch::FrameWatch(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection)) {}

FrameWatch::~FrameWatch() = default;

std::unique_ptr<FrameWatch> FrameWatch::Connect(const std::string& displayName) {
    auto connection = std::make_unique<Connection>(displayName);
    if (!connection->IsUsable()) {
        return nullptr;
    }
    return std::unique_ptr<FrameWatch>(new FrameWatch(std::move(connection)));
}

bool FrameWatch::Watch(uint32_t window) {
    return m_connection->Watch(window);
}

std::optional<FrameWatch::Move> FrameWatch::WaitUntil(
    uint32_t window, const std::function<bool(const Move&)>& wanted,
    std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // A reference into m_passed, so the count persists across calls: each move is offered to
    // wanted at most once over all waits for this window.
    size_t& passed = m_passed[window];
    for (;;) {
        const std::vector<Move>& moves = m_connection->MovesOf(window);
        while (passed < moves.size()) {
            const Move& move = moves[passed++];
            if (wanted(move)) {
                return move;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        m_connection->Take(std::max(left, std::chrono::milliseconds(1)));
    }
}

std::optional<FrameWatch::Move> FrameWatch::WaitUntilAt(uint32_t window, int32_t x, int32_t y,
                                                        std::chrono::milliseconds limit) {
    return WaitUntil(
        window, [&](const Move& move) { return move.x == x && move.y == y; }, limit);
}

std::vector<FrameWatch::Move> FrameWatch::MovesOf(uint32_t window) {
    // A zero wait only drains what is already there. The copy leaves m_passed as it was.
    m_connection->Take(std::chrono::milliseconds(0));
    return m_connection->MovesOf(window);
}

}  // namespace melvora::testing
