#include "app/tests/WindowManagerHints.h"

#include <xcb/xcb.h>

#include "testing/x11/XcbTestSupport.h"

namespace melvora::testing {

namespace {

// WM_NORMAL_HINTS, as ICCCM lays it out: a flag word, then pairs of 32-bit numbers.
constexpr uint32_t kMinimumSizeGiven = 1U << 4;
constexpr uint32_t kMaximumSizeGiven = 1U << 5;
constexpr std::size_t kMinimumWidthAt = 5;
constexpr std::size_t kMaximumWidthAt = 7;
constexpr std::size_t kNormalHintsLength = 18;
constexpr std::size_t kMotifHintsLength = 5;

}  // namespace

class WindowManagerHints::Connection {
public:
    explicit Connection(const std::string& displayName) {
        int screenNumber = 0;
        m_connection = xcb_connect(displayName.c_str(), &screenNumber);
        if (xcb_connection_has_error(m_connection) == 0) {
            m_screen = ScreenOf(m_connection, screenNumber);
        }
    }
    ~Connection() { xcb_disconnect(m_connection); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] bool IsUsable() const { return m_screen != nullptr; }
    xcb_window_t Root() { return m_screen->root; }

    xcb_atom_t Atom(const std::string& name) {
        const auto reply = TakeReply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
            xcb_intern_atom_reply);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    std::string AtomName(xcb_atom_t atom) {
        const auto reply =
            TakeReply(m_connection, xcb_get_atom_name(m_connection, atom), xcb_get_atom_name_reply);
        if (!reply) {
            return {};
        }
        return std::string(xcb_get_atom_name_name(reply.get()),
                           static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    }

    // The property's 32-bit items; empty when it is missing or of another type.
    std::vector<uint32_t> Words(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        const auto reply = TakeReply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024),
            xcb_get_property_reply);
        if (!reply || reply->type != type || reply->format != 32) {
            return {};
        }
        const auto* words = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return {words, words + xcb_get_property_value_length(reply.get()) / 4};
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

WindowManagerHints::WindowManagerHints(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection)) {}

WindowManagerHints::~WindowManagerHints() = default;

std::unique_ptr<WindowManagerHints> WindowManagerHints::Connect(const std::string& displayName) {
    auto connection = std::make_unique<Connection>(displayName);
    if (!connection->IsUsable()) {
        return nullptr;
    }
    return std::unique_ptr<WindowManagerHints>(new WindowManagerHints(std::move(connection)));
}

std::optional<NormalHints> WindowManagerHints::NormalHintsOf(uint32_t window) {
    const auto words =
        m_connection->Words(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    if (words.size() < kNormalHintsLength) {
        return std::nullopt;
    }
    const auto sizeAt = [&](std::size_t index) {
        return WindowSize{static_cast<int32_t>(words[index]),
                          static_cast<int32_t>(words[index + 1])};
    };
    NormalHints hints;
    if ((words[0] & kMinimumSizeGiven) != 0) {
        hints.minimum = sizeAt(kMinimumWidthAt);
    }
    if ((words[0] & kMaximumSizeGiven) != 0) {
        hints.maximum = sizeAt(kMaximumWidthAt);
    }
    return hints;
}

std::optional<MotifHints> WindowManagerHints::MotifHintsOf(uint32_t window) {
    const xcb_atom_t motif = m_connection->Atom("_MOTIF_WM_HINTS");
    const auto words = m_connection->Words(window, motif, motif);
    if (words.size() < kMotifHintsLength) {
        return std::nullopt;
    }
    return MotifHints{.flags = words[0], .functions = words[1], .decorations = words[2]};
}

std::vector<std::string> WindowManagerHints::AllowedActionsOf(uint32_t window) {
    std::vector<std::string> names;
    for (const uint32_t atom : m_connection->Words(
             window, m_connection->Atom("_NET_WM_ALLOWED_ACTIONS"), XCB_ATOM_ATOM)) {
        names.push_back(m_connection->AtomName(atom));
    }
    return names;
}

std::optional<uint32_t> WindowManagerHints::ActiveWindow() {
    const auto words = m_connection->Words(
        m_connection->Root(), m_connection->Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (words.empty() || words.front() == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return words.front();
}

}  // namespace melvora::testing
