/*
 * Sends only real state changes, remembering one only once the window system accepts it.
 */
#include "docking/AlwaysOnTopSwitch.h"

namespace melvora {

void AlwaysOnTopSwitch::Set(WindowHandle window, bool onTop) {
    if (onTop == m_onTop) {
        return;
    }
    if (m_windowSystem.SetAlwaysOnTop(window, onTop)) {
        m_onTop = onTop;
    }
}

}  // namespace melvora
