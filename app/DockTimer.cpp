#include "app/DockTimer.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace melvora {

DockTimer::DockTimer(std::function<void(Due due)> tick) : m_tick(std::move(tick)) {
    m_timer.setSingleShot(true);
    // The spacing between ticks is kept by the schedule; a coarse timer could fire early only to
    // find nothing due.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Fire(); });
}

void DockTimer::SetPeriod(int32_t milliseconds) {
    const int32_t period = std::max(milliseconds, 0);
    if (period == m_period) {
        return;
    }
    m_period = period;
    if (period == 0) {
        m_schedule.Stop();
        m_timer.stop();
        return;
    }
    m_interval = std::max(period, kShortestInterval);
    m_schedule.Start(DockingSchedule::Clock::now(), std::chrono::milliseconds(m_interval));
    ++m_startCount;
    Arm();
}

void DockTimer::Wake() {
    if (!IsRunning()) {
        return;
    }
    m_schedule.Changed();
    Arm();
}

void DockTimer::Fire() {
    const Due due = m_schedule.Take(DockingSchedule::Clock::now());
    if (due != Due::kNothing) {
        m_tick(due);
    }
    Arm();
}

void DockTimer::Arm() {
    const auto next = m_schedule.NextDue();
    if (!next) {
        m_timer.stop();
        return;
    }
    // Rounded up, so that the timer does not fire before the tick is due.
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(*next - DockingSchedule::Clock::now());
    m_timer.start(static_cast<int>(std::max<int64_t>(wait.count(), 0)));
}

}  // namespace melvora
