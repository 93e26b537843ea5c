#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>

#include "docking/DockingSchedule.h"

namespace melvora {

// The window's timer 时钟1, which runs the docking. Its period is set in milliseconds: 0 stops
// it, a positive period that differs from the current one restarts it, the period it already has
// changes nothing. A running timer does not tick at a fixed rate, which would wake the program a
// hundred times a second for nothing: it ticks once when it starts, again whenever it is woken
// (something the docking follows has changed), and once a second to recheck what nothing
// announces (see DockingSchedule). Two ticks never come closer than Interval(), the period but at
// least kShortestInterval, so a period of 1 means "as soon as anything changes".
class DockTimer {
public:
    static constexpr int32_t kShortestInterval = 10;
    using Due = DockingSchedule::Due;

    // `tick` is told whether the tick is a plain step or the recheck.
    explicit DockTimer(std::function<void(Due due)> tick);

    void SetPeriod(int32_t milliseconds);
    // The period last set (0 when stopped).
    [[nodiscard]] int32_t Period() const { return m_period; }
    [[nodiscard]] bool IsRunning() const { return m_period > 0; }
    // The shortest time between two ticks of the running timer, in milliseconds.
    [[nodiscard]] int32_t Interval() const { return m_interval; }
    // How often the timer was (re)started, so a caller can tell a restart from no change.
    [[nodiscard]] int32_t StartCount() const { return m_startCount; }
    // Whether any tick lies ahead; a stopped timer has none, however often it is woken.
    [[nodiscard]] bool HasTickAhead() const { return m_timer.isActive(); }

    // Something the docking follows has changed: a tick comes as soon as the interval allows.
    // Nothing happens while the timer is stopped.
    void Wake();

private:
    void Fire();
    // Sets the timer for the next tick the schedule holds, or stops it when there is none.
    void Arm();

    std::function<void(Due due)> m_tick;
    QTimer m_timer;
    DockingSchedule m_schedule;
    int32_t m_period = 0;
    int32_t m_interval = 0;
    int32_t m_startCount = 0;
};

}  // namespace melvora
