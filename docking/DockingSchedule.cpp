/*
 * Keeps the schedule's state and works out from it when the next step falls due. Start and Changed
 * mark a step pending, and NextDue picks the earlier of the spaced step and the recheck. Take uses
 * up whatever NextDue says has come, restarting the spacing and, once the recheck time is reached,
 * the recheck clock too.
 */
#include "docking/DockingSchedule.h"

#include <algorithm>

namespace melvora {

void DockingSchedule::Start(Clock::time_point now, std::chrono::milliseconds spacing) {
    m_running = true;
    m_spacing = spacing;
    m_stepPending = true;
    // As though a step had just run its spacing out: the first one is due now.
    m_lastStep = now - spacing;
    m_nextRecheck = now + kRecheckInterval;
}

void DockingSchedule::Stop() {
    m_running = false;
    m_stepPending = false;
}

void DockingSchedule::Changed() {
    if (m_running) {
        m_stepPending = true;
    }
}

DockingSchedule::Due DockingSchedule::Take(Clock::time_point now) {
    const std::optional<Clock::time_point> due = NextDue();
    // Stopped, or still before the earliest due time, nothing is used up and the state stays as it
    // was.
    if (!due || now < *due) {
        return Due::kNothing;
    }
    m_stepPending = false;
    m_lastStep = now;
    // A due recheck also clears the pending step. For example, a change at 995ms with the recheck
    // at 1000ms gives a single kRecheck at 1000ms.
    if (now >= m_nextRecheck) {
        m_nextRecheck = now + kRecheckInterval;
        return Due::kRecheck;
    }
    return Due::kStep;
}

std::optional<DockingSchedule::Clock::time_point> DockingSchedule::NextDue() const {
    if (!m_running) {
        return std::nullopt;
    }
    if (!m_stepPending) {
        return m_nextRecheck;
    }
    // For example, a last step at 0ms with 10ms spacing and the recheck at 1000ms gives 10ms.
    return std::min(m_lastStep + m_spacing, m_nextRecheck);
}

}  // namespace melvora
