#pragma once

#include <chrono>
#include <optional>

namespace melvora {

// When the docking steps. Stopped, never. Running: once at the start; after a change, as soon as
// the spacing since the last step allows, however many changes came meanwhile; and a recheck
// every kRecheckInterval for what no event announces. The time is handed in, so whoever drives
// the schedule (a timer) decides how to wait, and the rules can be checked without waiting.
class DockingSchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRecheckInterval{1000};

    enum class Due {
        kNothing,
        // A docking step.
        kStep,
        // A docking step that also reads afresh what nothing announces; it stands for a step that
        // was due at the same time.
        kRecheck,
    };

    // Starts, or starts again, with steps at least `spacing` apart; the first step is due at once.
    void Start(Clock::time_point now, std::chrono::milliseconds spacing);
    void Stop();
    [[nodiscard]] bool IsRunning() const { return m_running; }

    // Something the docking follows changed: a step is due, now unless the last one was closer
    // than the spacing. Nothing while stopped.
    void Changed();

    // What is due at `now`; what it gives counts as done.
    Due Take(Clock::time_point now);
    // When Take gives something next; empty while stopped.
    [[nodiscard]] std::optional<Clock::time_point> NextDue() const;

private:
    bool m_running = false;
    bool m_stepPending = false;
    std::chrono::milliseconds m_spacing{0};
    Clock::time_point m_lastStep;
    Clock::time_point m_nextRecheck;
};

}  // namespace melvora
