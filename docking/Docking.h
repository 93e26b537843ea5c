#pragma once

#include <optional>
#include <vector>

#include "docking/AlwaysOnTopSwitch.h"
#include "docking/DockingStep.h"
#include "docking/ProcessNameReader.h"
#include "docking/TargetRect.h"
#include "docking/WindowEntry.h"
#include "docking/WindowHandle.h"
#include "docking/WindowSystem.h"

namespace melvora {

// The docking beside the music client with everything it keeps from one tick to the next: the
// client's rectangle as last read, the window list the lookup collects into, the open /proc
// files of the windows' owners and the always-on-top state of the program's own window. The
// main window holds one and runs its tick on the GUI thread.
class Docking {
public:
    explicit Docking(WindowSystem& windowSystem)
        : m_windowSystem(windowSystem), m_alwaysOnTop(windowSystem) {}
    Docking(const Docking&) = delete;
    Docking& operator=(const Docking&) = delete;

    // One tick of the docking timer (see DockingStep): where the frame of `ownWindow` must go,
    // or empty when it stays where it is.
    std::optional<FramePosition> Tick(bool dockingChecked, WindowHandle ownWindow);

    // Puts `ownWindow` into the topmost band or takes it out, outside the tick (the search
    // click does so); only a change of state reaches the window system.
    void SetAlwaysOnTop(WindowHandle ownWindow, bool onTop) { m_alwaysOnTop.Set(ownWindow, onTop); }
    [[nodiscard]] bool IsAlwaysOnTop() const { return m_alwaysOnTop.IsOn(); }

private:
    WindowSystem& m_windowSystem;
    ProcessNameReader m_processNames;
    AlwaysOnTopSwitch m_alwaysOnTop;
    // The client window's outer rectangle as the last docking step read it; all 0 until then.
    TargetRect m_targetRect;
    // Filled by the window lookup during one enumeration and emptied right after it.
    std::vector<WindowEntry> m_collectedWindows;
};

}  // namespace melvora
