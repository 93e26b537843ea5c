/*
 * Checks the schedule's rules with times handed in relative to a fixed start, so nothing has to
 * wait. A stopped schedule gives nothing, a start steps at once, and changes are merged and
 * spaced. A restart steps at once, and a recheck stands for a step due with it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "docking/DockingSchedule.h"

namespace melvora {
namespace {

using namespace std::chrono_literals;
using Due = DockingSchedule::Due;
using TimePoint = DockingSchedule::Clock::time_point;

// An arbitrary start; the schedule only ever compares times.
const TimePoint kStart = TimePoint() + 1000h;

class DockingScheduleTest : public ::testing::Test {
protected:
    // The start lies `at` past kStart, and the spacing is 10ms unless one is given.
    void StartAt(std::chrono::milliseconds at, std::chrono::milliseconds spacing = 10ms) {
        m_schedule.Start(kStart + at, spacing);
    }
    Due TakeAt(std::chrono::milliseconds at) { return m_schedule.Take(kStart + at); }
    std::optional<TimePoint> NextDue() const { return m_schedule.NextDue(); }

    DockingSchedule m_schedule;
};

TEST_F(DockingScheduleTest, StoppedNothingIsEverDue) {
    m_schedule.Changed();
    EXPECT_EQ(NextDue(), std::nullopt);
    EXPECT_EQ(TakeAt(0ms), Due::kNothing);
    EXPECT_EQ(TakeAt(5000ms), Due::kNothing);

    // Started and stopped again, the schedule is as one never started: Stop drops the pending
    // step, and Changed does nothing while stopped.
    StartAt(0ms);
    m_schedule.Stop();
    m_schedule.Changed();
    EXPECT_FALSE(m_schedule.IsRunning());
    EXPECT_EQ(NextDue(), std::nullopt);
    EXPECT_EQ(TakeAt(2000ms), Due::kNothing);
}

TEST_F(DockingScheduleTest, AStartStepsAtOnceAndThenOnlyTheRecheckIsDue) {
    StartAt(0ms);
    EXPECT_EQ(NextDue(), kStart);
    EXPECT_EQ(TakeAt(0ms), Due::kStep);
    EXPECT_EQ(TakeAt(1ms), Due::kNothing) << "one step per start";
    // After the first Take no step is pending, so only the recheck, 1000ms after the start, is
    // due.
    EXPECT_EQ(NextDue(), kStart + DockingSchedule::kRecheckInterval);
    EXPECT_EQ(TakeAt(999ms), Due::kNothing);
    EXPECT_EQ(TakeAt(1000ms), Due::kRecheck);
    EXPECT_EQ(NextDue(), kStart + 2000ms);
}

TEST_F(DockingScheduleTest, ChangesAreSteppedAtOnceButNeverCloserThanTheSpacing) {
    StartAt(0ms, 10ms);
    ASSERT_EQ(TakeAt(0ms), Due::kStep);

    // A change right after a step waits out the spacing; the ones that follow ride along.
    m_schedule.Changed();
    // The last step at 0ms plus 10ms spacing gives 10ms, earlier than the recheck at 1000ms.
    EXPECT_EQ(NextDue(), kStart + 10ms);
    m_schedule.Changed();
    EXPECT_EQ(TakeAt(4ms), Due::kNothing);
    m_schedule.Changed();
    EXPECT_EQ(TakeAt(10ms), Due::kStep);
    EXPECT_EQ(TakeAt(11ms), Due::kNothing) << "three changes, one step";

    // A change long after the last step is stepped at once.
    m_schedule.Changed();
    // The last step was at 10ms, so 20ms is due, and by 300ms it has long passed; the step is
    // given at once.
    EXPECT_EQ(NextDue(), kStart + 20ms);
    EXPECT_EQ(TakeAt(300ms), Due::kStep);
}

TEST_F(DockingScheduleTest, ALongerPeriodSpacesTheStepsFurtherAndARestartStepsAtOnce) {
    StartAt(0ms, 25ms);
    ASSERT_EQ(TakeAt(0ms), Due::kStep);
    m_schedule.Changed();
    EXPECT_EQ(TakeAt(20ms), Due::kNothing);
    EXPECT_EQ(TakeAt(25ms), Due::kStep);

    // Start puts the last step at 30ms minus the spacing, so a step is due at 30ms although one
    // ran at 25ms.
    StartAt(30ms, 10ms);
    EXPECT_EQ(TakeAt(30ms), Due::kStep) << "the first step of a restart waits for nothing";
    EXPECT_EQ(NextDue(), kStart + 30ms + DockingSchedule::kRecheckInterval);
}

TEST_F(DockingScheduleTest, ARecheckStandsForAStepDueAtTheSameTime) {
    StartAt(0ms);
    ASSERT_EQ(TakeAt(0ms), Due::kStep);
    ASSERT_EQ(TakeAt(995ms), Due::kNothing);
    m_schedule.Changed();
    // The change is due at once, since the last step was at 0ms. At 1000ms the recheck is due as
    // well, so one kRecheck covers both and nothing is left over.
    EXPECT_EQ(TakeAt(1000ms), Due::kRecheck);
    EXPECT_EQ(TakeAt(1000ms), Due::kNothing);
    EXPECT_EQ(NextDue(), kStart + 2000ms);
}

}  // namespace
}  // namespace melvora
