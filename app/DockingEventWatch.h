#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "docking/Docking.h"

namespace melvora {

// Watches the window system's descriptor on the GUI thread: whenever it turns readable the
// docking takes the events, and when they call for a docking step, `changed` runs (it wakes the
// dock timer). A window system without a descriptor is not watched.
class DockingEventWatch {
public:
    DockingEventWatch(Docking& docking, std::function<void()> changed);
    DockingEventWatch(const DockingEventWatch&) = delete;
    DockingEventWatch& operator=(const DockingEventWatch&) = delete;

    // Takes the events that came in during a docking step: xcb reads them off the socket while
    // it waits for a reply, and the descriptor never tells of them again.
    void TakeArrived();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    Docking& m_docking;
    std::function<void()> m_changed;
};

}  // namespace melvora
