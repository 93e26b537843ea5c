#include <gtest/gtest.h>

#include <vector>

#include "app/DockTimer.h"
#include "app/tests/QtTestSupport.h"

namespace melvora {
namespace {

using melvora::testing::ProcessEventsUntil;
using Due = DockTimer::Due;

TEST(DockTimerTest, PeriodRules) {
    struct Step {
        int32_t period;
        bool running;
        int32_t interval;  // only checked while running
        int32_t starts;
    };
    // 0 stops, a new positive period restarts, the same period changes nothing, and no two ticks
    // come closer than 10 ms.
    const Step steps[] = {
        {1, true, 10, 1},  {1, true, 10, 1},  {0, false, 0, 1},  {0, false, 0, 1},
        {1, true, 10, 2},  {25, true, 25, 3}, {25, true, 25, 3}, {9, true, 10, 4},
        {-5, false, 0, 4}, {10, true, 10, 5},
    };
    DockTimer timer([](Due) {});
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.Period(), 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.period);
        timer.SetPeriod(step.period);
        EXPECT_EQ(timer.IsRunning(), step.running);
        EXPECT_EQ(timer.HasTickAhead(), step.running);
        EXPECT_EQ(timer.Period(), step.running ? step.period : 0);
        if (step.running) {
            EXPECT_EQ(timer.Interval(), step.interval);
        }
        EXPECT_EQ(timer.StartCount(), step.starts);
    }
}

// Started, the timer ticks at once; after that a wake makes it tick (how wakes are bunched is the
// schedule's rule). Stopped, it has no tick ahead at all, woken or not.
TEST(DockTimerTest, TicksWhenStartedAndWhenWokenAndNeverOnceStopped) {
    std::vector<Due> ticks;
    DockTimer timer([&ticks](Due due) { ticks.push_back(due); });
    timer.Wake();
    EXPECT_FALSE(timer.HasTickAhead()) << "not started";

    timer.SetPeriod(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ticks.size() == 1; }));
    EXPECT_EQ(ticks.front(), Due::kStep);

    timer.Wake();
    timer.Wake();
    ASSERT_TRUE(ProcessEventsUntil([&] { return ticks.size() == 2; }));
    EXPECT_EQ(ticks.back(), Due::kStep);

    timer.SetPeriod(0);
    timer.Wake();
    EXPECT_FALSE(timer.HasTickAhead());
    EXPECT_EQ(ticks.size(), 2U);
}

}  // namespace
}  // namespace melvora
