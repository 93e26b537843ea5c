#include "app/DockingEventWatch.h"

#include <utility>

namespace melvora {

DockingEventWatch::DockingEventWatch(Docking& docking, std::function<void()> changed)
    : m_docking(docking), m_changed(std::move(changed)) {
    const int descriptor = docking.EventDescriptor();
    if (descriptor < 0) {
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { TakeArrived(); });
}

void DockingEventWatch::TakeArrived() {
    if (m_docking.TakeWindowEvents()) {
        m_changed();
    }
    // A broken connection stays readable at its end for good; nothing more will come.
    if (m_notifier && m_docking.EventDescriptor() < 0) {
        m_notifier->setEnabled(false);
    }
}

}  // namespace melvora
