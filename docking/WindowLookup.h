#pragma once

#include <optional>
#include <vector>

#include "docking/TargetRect.h"
#include "docking/WindowEntry.h"
#include "docking/WindowEvents.h"
#include "docking/WindowHandle.h"

namespace melvora {

// The questions the docking asks about other programs' windows, and the events that tell it when
// to ask again. Kept free of any toolkit so the docking can run against an in-memory window set in
// tests.
class WindowLookup {
public:
    virtual ~WindowLookup() = default;

    // Appends one entry for every visible top-level window, in the order the window system keeps
    // them, to `collected`. Nothing is appended when the window system cannot be reached.
    virtual void CollectVisibleWindows(std::vector<WindowEntry>& collected) = 0;

    // Whether `handle` names a top-level window that is on screen now. False for
    // kNoWindowSought and kNoWindowFound, and for a window that is gone.
    virtual bool IsWindowVisible(WindowHandle handle) = 0;

    // The window's outer rectangle (frame included) in screen pixels; empty when the window is
    // gone or its geometry cannot be read.
    virtual std::optional<TargetRect> OuterRect(WindowHandle handle) = 0;

    // The lookups pause (the docking was switched off): a lookup that keeps watch over the
    // windows between calls lets go of it until it is asked again.
    virtual void StopWatching() {}

    // A descriptor that turns readable when events wait for TakeEvents; -1 when there is none to
    // watch (no connection, or a window system that announces nothing).
    [[nodiscard]] virtual int EventDescriptor() const { return -1; }

    // Takes every event that has arrived, without waiting, and says what they changed. The
    // windows are watched from the first lookup on, until StopWatching; what changes while they
    // are not watched is announced by nobody, and the next lookup reads it afresh.
    virtual WindowEvents TakeEvents() { return {}; }

    // Names the window whose moves and size changes TakeEvents reports (the docking's client
    // window); kNoWindowFound follows none.
    virtual void Follow(WindowHandle /*handle*/) {}
};

}  // namespace melvora
