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

// The docking beside the music client with everything it keeps from one step to the next: the
// client's rectangle as last read, the window list the lookup collects into, the windows' owners
// and their names, the always-on-top state of the program's own window and the place the frame is
// held at. The main window holds one and runs its steps on the GUI thread: when the window
// system announces a change (TakeWindowEvents), when its own frame has left the held place, and
// once in a while (Recheck) for what nothing announces.
class Docking {
public:
    explicit Docking(WindowSystem& windowSystem)
        : m_windowSystem(windowSystem), m_alwaysOnTop(windowSystem) {}
    Docking(const Docking&) = delete;
    Docking& operator=(const Docking&) = delete;

    // One docking step (see DockingStep): where the frame of `ownWindow` must go, or empty when
    // it stays where it is. Process names are as last read, except for the owners of new windows.
    std::optional<FramePosition> Tick(bool dockingChecked, WindowHandle ownWindow);
    // The slow recheck of what no event announces. Every window owner's name is read afresh (a
    // process that renames itself or executes another program tells X nothing), and when one has
    // changed, or the topmost band is not what the box asks for (a request the window system could
    // not make, say before the window was on screen), a step runs as Tick; otherwise nothing is
    // asked of the window system and the frame stays.
    std::optional<FramePosition> Recheck(bool dockingChecked, WindowHandle ownWindow);

    // Takes what the window system announced; true when it calls for a step.
    bool TakeWindowEvents() { return m_windowSystem.TakeEvents().Any(); }
    // Readable while announcements wait; -1 when the window system makes none.
    [[nodiscard]] int EventDescriptor() const { return m_windowSystem.EventDescriptor(); }

    // Where the last step put the frame, while the box was ticked and a client window visible;
    // empty otherwise.
    [[nodiscard]] const std::optional<FramePosition>& HeldPosition() const { return m_held; }

    // The frame was found at `position` (it moved): true when a step is due to put it back where
    // it is held, as after the user dragged it away. A window manager may keep the frame from the
    // held place (off the screen's edge, say) and put it elsewhere; when it comes back to the same
    // place after it was asked back from there, that place is accepted, so that the frame is not
    // asked back in an endless loop.
    bool FrameMovedTo(FramePosition position);

    // The steps stop until the next one (the timer was stopped): the windows are no longer
    // watched, so nothing is announced meanwhile, and the frame is held nowhere.
    void Pause();

    // Puts `ownWindow` into the topmost band or takes it out, outside the steps (the search
    // click does so); only a change of state reaches the window system.
    void SetAlwaysOnTop(WindowHandle ownWindow, bool onTop) { m_alwaysOnTop.Set(ownWindow, onTop); }
    [[nodiscard]] bool IsAlwaysOnTop() const { return m_alwaysOnTop.IsOn(); }

private:
    void Hold(const std::optional<FramePosition>& place);

    WindowSystem& m_windowSystem;
    ProcessNameReader m_processNames;
    AlwaysOnTopSwitch m_alwaysOnTop;
    // The client window's outer rectangle as the last docking step read it; all 0 until then.
    TargetRect m_targetRect;
    // Filled by the window lookup during one enumeration and emptied right after it.
    std::vector<WindowEntry> m_collectedWindows;
    std::optional<FramePosition> m_held;
    // Where the frame was when it was last asked back to the held place, and where the window
    // manager kept it instead; both forgotten when the held place changes.
    std::optional<FramePosition> m_askedBackFrom;
    std::optional<FramePosition> m_keptAt;
};

}  // namespace melvora
