// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/clock.h"
#include "os/trace.h"

namespace {

TEST(VirtualClock, SleepAdvancesAfterTheHookRuns) {
    os::VirtualClock clock(1000);
    std::vector<std::uint64_t> seenAt;
    clock.SetSleepHook([&](std::uint32_t) { seenAt.push_back(clock.NowMs()); });
    clock.SleepMs(300);
    clock.SleepMs(500);
    EXPECT_EQ(clock.NowMs(), 1800u);
    EXPECT_EQ(clock.SleptMs(), 800u);
    EXPECT_EQ(seenAt, (std::vector<std::uint64_t>{1000, 1300}));
}

TEST(ProcessClock, CanBeReplacedAndRestored) {
    os::VirtualClock clock(42);
    os::SetProcessClock(&clock);
    EXPECT_EQ(os::ProcessClock().NowMs(), 42u);
    os::SetProcessClock(nullptr);
    EXPECT_NE(&os::ProcessClock(), static_cast<os::Clock*>(&clock));
}

TEST(Trace, FormatsIntoTheSink) {
    std::vector<std::string> lines;
    os::SetTraceSink([&](const std::string& s) { lines.push_back(s); });
    os::Trace("QueryDPISetting i= %d j = %d\n", 3, 7);
    os::SetTraceSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "QueryDPISetting i= 3 j = 7\n");
}

}  // namespace
