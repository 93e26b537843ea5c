#include "docking/Docking.h"

namespace melvora {

std::optional<FramePosition> Docking::Tick(bool dockingChecked, WindowHandle ownWindow) {
    return DockingStep(dockingChecked, ownWindow, m_windowSystem, m_processNames, m_alwaysOnTop,
                       {.targetRect = m_targetRect, .collectedWindows = m_collectedWindows});
}

}  // namespace melvora
