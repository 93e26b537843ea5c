#include "docking/Docking.h"

namespace melvora {

std::optional<FramePosition> Docking::Tick(bool dockingChecked, WindowHandle ownWindow) {
    m_held = DockingStep(dockingChecked, ownWindow, m_windowSystem, m_processNames, m_alwaysOnTop,
                         {.targetRect = m_targetRect, .collectedWindows = m_collectedWindows});
    return m_held;
}

std::optional<FramePosition> Docking::Recheck(bool dockingChecked, WindowHandle ownWindow) {
    m_processNames.ForgetNames();
    return Tick(dockingChecked, ownWindow);
}

void Docking::Pause() {
    m_windowSystem.StopWatching();
    m_held.reset();
}

}  // namespace melvora
