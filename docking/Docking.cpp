/*
 * Runs the docking step each tick and holds its place; a frame moved off it is asked back once,
 * and a second move to the same spot is kept.
 */
#include "docking/Docking.h"

namespace melvora {

std::optional<FramePosition> Docking::Tick(bool dockingChecked, WindowHandle ownWindow) {
    const std::optional<FramePosition> place =
        DockingStep(dockingChecked, ownWindow, m_windowSystem, m_processNames, m_alwaysOnTop,
                    {.targetRect = m_targetRect, .collectedWindows = m_collectedWindows});
    Hold(place);
    return place;
}

std::optional<FramePosition> Docking::Recheck(bool dockingChecked, WindowHandle ownWindow) {
    // Unticked, the steps look nothing up, so no name matters.
    const bool namesChanged = dockingChecked && m_processNames.RereadNames();
    // Nothing to do when the names are unchanged and the always-on-top state already matches the
    // checkbox.
    if (!namesChanged && m_alwaysOnTop.IsOn() == dockingChecked) {
        return std::nullopt;
    }
    return Tick(dockingChecked, ownWindow);
}

void Docking::Pause() {
    m_windowSystem.StopWatching();
    Hold(std::nullopt);
}

bool Docking::FrameMovedTo(FramePosition position) {
    if (!m_held || position == *m_held || position == m_keptAt) {
        return false;
    }
    if (position == m_askedBackFrom) {
        m_keptAt = position;
        return false;
    }
    m_askedBackFrom = position;
    return true;
}

// A new held place forgets the asked-back and kept positions of the old one.
void Docking::Hold(const std::optional<FramePosition>& place) {
    if (place != m_held) {
        m_askedBackFrom.reset();
        m_keptAt.reset();
    }
    m_held = place;
}

}  // namespace melvora
