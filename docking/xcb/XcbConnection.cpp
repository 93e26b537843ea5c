/*
 * Opens the display connection and interns the EWMH atoms in the constructor, and marks the
 * connection ready only when both steps succeed. The screen number and root are set only in that
 * case. The other members wrap single xcb calls on the stored connection.
 */
#include "docking/xcb/XcbConnection.h"

namespace melvora {

XcbConnection::XcbConnection() {
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // Leaving here keeps m_ewmhReady false, so IsReady reports false and the destructor skips
    // wiping atoms that were never interned.
    if (xcb_connection_has_error(m_connection) != 0) {
        return;
    }
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(m_connection, &m_ewmh);
    if (xcb_ewmh_init_atoms_replies(&m_ewmh, cookies, nullptr) == 0) {
        return;
    }
    m_ewmhReady = true;
    m_screenNumber = screenNumber;
    // The screen number that xcb_connect filled in picks which screen's root window is used.
    m_root = m_ewmh.screens[screenNumber]->root;
}

XcbConnection::~XcbConnection() {
    if (m_ewmhReady) {
        xcb_ewmh_connection_wipe(&m_ewmh);
    }
    // xcb_connect never returns null; even a failed connection must be disconnected.
    xcb_disconnect(m_connection);
}

bool XcbConnection::IsReady() const {
    // Checked on every call because the connection can break after it was opened.
    return m_ewmhReady && xcb_connection_has_error(m_connection) == 0;
}

int XcbConnection::Descriptor() const {
    return IsReady() ? xcb_get_file_descriptor(m_connection) : -1;
}

void XcbConnection::SelectEvents(xcb_window_t window, uint32_t mask) {
    const uint32_t values[] = {mask};
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, values);
}

xcb_get_property_cookie_t XcbConnection::GetProperty(xcb_window_t window, xcb_atom_t property,
                                                     xcb_atom_t type, uint32_t longs) {
    // Asks from offset 0 without deleting the property; `longs` counts 32-bit units, so 1 reads
    // one CARDINAL.
    return xcb_get_property(m_connection, 0, window, property, type, 0, longs);
}

}  // namespace melvora
