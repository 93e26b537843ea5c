/*
 * Reads the text another X client holds as the PRIMARY selection, the way a user's copy would
 * reach another program. Connection owns an xcb connection, an unmapped window of its own and two
 * interned atoms, and PrimarySelection only forwards to it. The expected order is Claim first,
 * then the action that selects text, then WaitForText. Claiming first means the test only sees
 * text once another client takes ownership after that point. WaitForText then asks that owner to
 * convert the selection to UTF8_STRING into this window's property and reads it back.
 */
#include "e2e/PrimarySelection.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "testing/x11/XcbTestSupport.h"

namespace melvora::testing {

// Holds the connection, the window and the atoms; IsUsable is false when any setup step failed,
// and Connect then returns null.
class PrimarySelection::Connection {
public:
    explicit Connection(const std::string& displayName) {
        int screenNumber = 0;
        m_connection = xcb_connect(displayName.c_str(), &screenNumber);
        // Stopping here leaves m_window at 0, so IsUsable reports false; the destructor still
        // disconnects whatever xcb_connect returned.
        if (xcb_connection_has_error(m_connection) != 0) {
            return;
        }
        const xcb_screen_t* screen = ScreenOf(m_connection, screenNumber);
        if (screen == nullptr) {
            return;
        }
        // An unmapped window of our own, to own the selection and receive the converted text.
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_utf8 = Atom("UTF8_STRING");
        m_property = Atom("MELVORA_TEST_SELECTION");
        xcb_flush(m_connection);
    }
    ~Connection() { xcb_disconnect(m_connection); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] bool IsUsable() const {
        return m_window != 0 && m_utf8 != XCB_ATOM_NONE && m_property != XCB_ATOM_NONE;
    }

    bool Claim() {
        xcb_set_selection_owner(m_connection, m_window, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
        // The owner query waits for a reply, which also flushes the set request, so the result
        // shows whether the server actually recorded this window as owner.
        return Owner() == m_window;
    }

    // Asks the owner for the text once; nullopt when it does not answer in time or refuses.
    std::optional<std::string> Convert(std::chrono::milliseconds limit) {
        xcb_convert_selection(m_connection, m_window, XCB_ATOM_PRIMARY, m_utf8, m_property,
                              XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            // Polls without blocking so the deadline holds even when no event ever comes, sleeping
            // 10 ms between empty polls.
            const XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(m_connection));
            if (!event) {
                if (xcb_connection_has_error(m_connection) != 0) {
                    return std::nullopt;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            // The mask drops the high bit the server sets on events sent by another client, and a
            // selection owner delivers SelectionNotify that way.
            if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) {
                continue;
            }
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            if (notify->requestor != m_window) {
                continue;
            }
            // A property of None means the owner refused the conversion.
            if (notify->property == XCB_ATOM_NONE) {
                return std::nullopt;
            }
            return TakeProperty();
        }
        return std::nullopt;
    }

    xcb_window_t Owner() {
        const XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, XCB_ATOM_PRIMARY), nullptr));
        return reply ? reply->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
    }

    [[nodiscard]] xcb_window_t Window() const { return m_window; }

private:
    xcb_atom_t Atom(const char* name) {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    std::string TakeProperty() {
        // The length counts 32-bit units, so up to 4 MiB of text is read; the delete flag removes
        // the property afterwards, so a later conversion cannot see stale text.
        constexpr uint32_t kMaxUnits = 1U << 20U;
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 1, m_window, m_property, XCB_ATOM_ANY, 0, kMaxUnits),
            nullptr));
        if (!reply) {
            return {};
        }
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return std::string(bytes,
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
};

PrimarySelection::PrimarySelection(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection)) {}

PrimarySelection::~PrimarySelection() = default;

std::unique_ptr<PrimarySelection> PrimarySelection::Connect(const std::string& displayName) {
    auto connection = std::make_unique<Connection>(displayName);
    if (!connection->IsUsable()) {
        return nullptr;
    }
    return std::unique_ptr<PrimarySelection>(new PrimarySelection(std::move(connection)));
}

bool PrimarySelection::Claim() {
    return m_connection->Claim();
}

std::optional<std::string> PrimarySelection::WaitForText(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const xcb_window_t owner = m_connection->Owner();
        // No owner, or still this window, means the selecting click has not taken effect yet. Each
        // Convert may use 2 s of a 5 s limit, so a refused or slow answer is retried within it.
        if (owner != XCB_WINDOW_NONE && owner != m_connection->Window()) {
            if (auto text = m_connection->Convert(std::chrono::seconds(2))) {
                return text;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

}  // namespace melvora::testing
