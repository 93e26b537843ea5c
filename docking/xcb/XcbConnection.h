#pragma once

// The xcb connection of the window system, with the EWMH atoms interned on it. Include only from
// the .cpp files of this library: it brings xcb's headers along.

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdint>

namespace melvora {

class XcbConnection {
public:
    // Connects to the display named by DISPLAY.
    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    // Connected, with the atoms interned, and not broken since.
    [[nodiscard]] bool IsReady() const;
    [[nodiscard]] xcb_connection_t* Get() const { return m_connection; }
    [[nodiscard]] xcb_ewmh_connection_t& Ewmh() { return m_ewmh; }
    [[nodiscard]] int ScreenNumber() const { return m_screenNumber; }
    [[nodiscard]] xcb_window_t Root() const { return m_root; }
    // The socket, readable when the server has sent something; -1 unless ready.
    [[nodiscard]] int Descriptor() const;

    // Asks for the events of `mask` on `window`, in place of those asked for before. The request
    // waits in xcb's buffer until the next flush or round trip.
    void SelectEvents(xcb_window_t window, uint32_t mask);
    xcb_get_property_cookie_t GetProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                          uint32_t longs);

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_ewmh_connection_t m_ewmh{};
    bool m_ewmhReady = false;
    int m_screenNumber = 0;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

}  // namespace melvora
