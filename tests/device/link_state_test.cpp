// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "device/link_messages.h"
#include "device/link_state.h"
#include "model/compare_records.h"
#include "os/manual_loop.h"
#include "os/message_queue.h"

namespace {

using device::Indicator;
using device::Route;

struct FakeView : device::LinkView {
    std::vector<std::pair<Indicator, bool>> indicators;
    std::vector<int> progress;
    std::string label;
    int saves = 0, routeRefreshes = 0, stage = -1, rate = -1, rateHs = -1, lightMode = -1;
    void ShowIndicator(Indicator w, bool s) override { indicators.emplace_back(w, s); }
    void SetBatteryProgress(int p) override { progress.push_back(p); }
    void ShowBatteryPercent(int p) override { label = std::to_string(p) + "%"; }
    void ShowBatteryCharging() override { label = "charging"; }
    void ClearBatteryLabel() override { label.clear(); }
    void RefreshRouteControls() override { ++routeRefreshes; }
    void SelectDpiStage(int s) override { stage = s; }
    void SelectReportRate(int r) override { rate = r; }
    void SelectReportRateHs(int r) override { rateHs = r; }
    void SelectLightMode(int m) override { lightMode = m; }
    void SaveStore() { ++saves; }
};

// The main window: records what it is told and hands the page's timers to the link state.
struct MainWindow : os::MessageTarget {
    device::LinkState* link = nullptr;
    std::vector<os::Message> posted;
    os::LResult HandleMessage(std::uint32_t m, os::WParam w, os::LParam l) override {
        if (m == os::kMsgTimer) {
            link->OnTimer(w);
        } else {
            posted.push_back({0, m, w, l});
        }
        return 0;
    }
    int Count(std::uint32_t m) const {
        return static_cast<int>(std::count_if(
            posted.begin(), posted.end(), [m](const os::Message& x) { return x.message == m; }));
    }
};

struct FakeDriver {
    static inline int opens = 0, closes = 0, openResult = 1;
    static std::int32_t Open() { return ++opens, openResult; }
    static std::int32_t Close() { return ++closes, 0; }
    static platform::DriverEntryPoints Entries() {
        platform::DriverEntryPoints e;
        e.Open_FeatureDevice = &Open;
        e.Close_FeatureDevice = &Close;
        return e;
    }
};

class LinkStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeDriver::opens = FakeDriver::closes = 0;
        FakeDriver::openResult = 1;
        profile.ResetToFactory();
        state.current = &profile;
        state.deviceCopy = profile;
        handle = os::CreateWindowHandle(&main, queue);
        link = std::make_unique<device::LinkState>(flags, state, view, handle, &driver, clock,
                                                   [this] { view.SaveStore(); });
        main.link = link.get();
    }
    void TearDown() override { os::DestroyWindowHandle(handle); }

    // A 2.4 GHz status event with the mouse's tag.
    void Event(Route route, int type, std::uint16_t value) {
        link->OnNotification(route, static_cast<std::uint16_t>(type | device::kStatusTag), value);
        loop.RunUntilIdle();
    }

    os::VirtualClock clock;
    os::MessageQueue queue{clock};
    os::ManualLoop loop{queue, clock};
    MainWindow main;
    os::WindowHandle handle = 0;
    FakeView view;
    device::LinkFlags flags;
    device::DeviceState state;
    model::ProfileSettings profile;
    platform::DriverEntryPoints driver = FakeDriver::Entries();
    std::unique_ptr<device::LinkState> link;
};

TEST_F(LinkStateTest, AStageChangeWithoutTheTagIsShownButNotSaved) {
    link->OnNotification(Route::kReceiver, 0x1000, 0x30);
    loop.RunUntilIdle();
    EXPECT_EQ(profile.dpiStage, 2);
    EXPECT_EQ(view.stage, 2);
    ASSERT_EQ(main.Count(device::kMsgDpiDisplay), 1);
    EXPECT_EQ(main.posted.back().wParam, device::kDpiDisplayStep);
    EXPECT_EQ(main.posted.back().lParam, profile.dpiX[2]);
    EXPECT_EQ(view.saves, 0);
    EXPECT_EQ(state.deviceCopy.dpiStage, 1);

    Event(Route::kReceiver, 0x1000, 0x80);
    EXPECT_EQ(profile.dpiStage, 7);
    EXPECT_EQ(view.saves, 1);
    EXPECT_EQ(state.deviceCopy.dpiStage, 7);
}

// An edit waits for the worker to take it; a notification that comes first takes only the
// setting the mouse reported into the device copy, so the apply still finds the edit.
TEST_F(LinkStateTest, ANotificationBeforeTheApplyLeavesTheEditToWrite) {
    struct Case {
        const char* name;
        Route route;
        int type;
        std::uint16_t value;
        std::int32_t model::ProfileSettings::*reported;  // nullptr: no setting
    };
    const Case cases[] = {
        {"stage", Route::kReceiver, 0x1000, 0x30, &model::ProfileSettings::dpiStage},
        {"report rate", Route::kReceiver, 0x2000, 4, &model::ProfileSettings::reportRate},
        {"high-speed rate", Route::kReceiver4kA, 0x2000, 0x50,
         &model::ProfileSettings::reportRateHs},
        {"lighting effect", Route::kReceiver, 0x7000, 0x35, &model::ProfileSettings::lightMode},
        {"other event", Route::kReceiver, 0x8000, 1, nullptr},
    };
    model::SectionMarks edited;
    edited.dpiDirty = edited.lightDirty = edited.buttonsDirty = true;
    model::ProfileSettings factory;
    factory.ResetToFactory();
    for (const Case& c : cases) {
        profile.ResetToFactory();
        state.deviceCopy = profile;
        profile.dpiColor[3] = 0x00112233;
        profile.lightColor = 0x00445566;
        profile.buttons[2].function = 9;
        Event(c.route, c.type, c.value);
        EXPECT_EQ(model::CompareRecords(profile, state.deviceCopy), edited) << c.name;
        if (c.reported != nullptr) {
            EXPECT_EQ(state.deviceCopy.*c.reported, profile.*c.reported) << c.name;
            EXPECT_NE(profile.*c.reported, factory.*c.reported) << c.name;
        }
    }
}

TEST_F(LinkStateTest, BatteryFullWithTheCableAttachedDropsTheReceiverAndShowsAFullBattery) {
    flags.wirelessLink = 1;
    flags.wiredLink = device::kWiredAttached;
    Event(Route::kReceiver, 0x4000, 0x0002);
    EXPECT_EQ(flags.wirelessLink, 0);
    EXPECT_EQ(view.progress.back(), 100);
    EXPECT_EQ(view.label, "100%");
    EXPECT_EQ(main.Count(device::kMsgLinkChanged), 1);

    flags.wiredLink = device::kWiredDetached;
    Event(Route::kReceiver, 0x4000, 0x5001);  // a level of 80 raises the link
    EXPECT_EQ(flags.wirelessLink, 1);
    EXPECT_EQ(link->BatteryLevel(), 0x50);
    EXPECT_EQ(view.label, "80%");
    EXPECT_EQ(main.Count(device::kMsgLinkReady), 1);
}

TEST_F(LinkStateTest, SixSecondsWithoutABatteryReportDropTheReceiver) {
    Event(Route::kReceiver, 0x4000, 0x6401);
    ASSERT_EQ(flags.wirelessLink, 1);
    for (int i = 0; i < 3; ++i) {  // reports keep coming: the watchdog restarts
        loop.AdvanceMs(5000);
        Event(Route::kReceiver, 0x4000, 0x6401);
    }
    EXPECT_EQ(flags.wirelessLink, 1);
    const int changes = main.Count(device::kMsgLinkChanged);
    loop.AdvanceMs(5999);
    EXPECT_EQ(flags.wirelessLink, 1);
    loop.AdvanceMs(1);
    EXPECT_EQ(flags.wirelessLink, 0);
    EXPECT_EQ(flags.anyLink, 0);
    EXPECT_EQ(main.Count(device::kMsgLinkChanged), changes + 1);
}

TEST_F(LinkStateTest, FourKReceiverRoutesHaveTheirOwnFlagsAndWatchdogs) {
    Event(Route::kReceiver4kA, 0x4000, 0x3201);
    const std::uint8_t report[] = {0x03, 0x67, 0x40, 0x01, 40};
    link->OnReport4kB(report);
    loop.RunUntilIdle();
    EXPECT_EQ(flags.wireless4kLinkA, 1);
    EXPECT_EQ(flags.wireless4kLinkB, 1);
    EXPECT_EQ(flags.wirelessLink, 0);
    EXPECT_EQ(link->BatteryLevel(), 40);
    loop.AdvanceMs(device::kWatchdogMs);
    EXPECT_EQ(flags.wireless4kLinkA, 0);
    EXPECT_EQ(flags.wireless4kLinkB, 0);
    EXPECT_EQ(view.indicators.back(), std::make_pair(Indicator::kWireless4k, false));

    // The first interface falls silent while the second still reports: the one 4K indicator
    // stays lit until both are gone.
    Event(Route::kReceiver4kA, 0x4000, 0x3201);
    loop.AdvanceMs(device::kWatchdogMs / 2);
    link->OnReport4kB(report);
    loop.AdvanceMs(device::kWatchdogMs / 2);
    EXPECT_EQ(flags.wireless4kLinkA, 0);
    EXPECT_EQ(flags.wireless4kLinkB, 1);
    EXPECT_EQ(view.indicators.back(), std::make_pair(Indicator::kWireless4k, true));
    loop.AdvanceMs(device::kWatchdogMs / 2);
    EXPECT_EQ(view.indicators.back(), std::make_pair(Indicator::kWireless4k, false));
}

TEST_F(LinkStateTest, SettingsTheMouseReportsByRoute) {
    struct Case {
        Route route;
        int type;
        std::uint16_t value;
        int rate, rateHs, lightMode, stage;
    };
    const Case cases[] = {
        {Route::kReceiver, 0x2000, 8, 0, 3, 0, 1},
        {Route::kReceiver, 0x2000, 4, 1, 3, 0, 1},
        {Route::kReceiver, 0x2000, 2, 2, 3, 0, 1},
        {Route::kReceiver, 0x2000, 1, 3, 3, 0, 1},
        {Route::kCable, 0x2000, 8, 0, 3, 0, 1},
        {Route::kReceiver4kA, 0x2000, 0x50, 3, 4, 0, 1},
        {Route::kBluetooth, 0x2000, 8, 3, 3, 0, 1},
        {Route::kReceiver, 0x7000, 0x35, 3, 3, 3, 1},
        {Route::kReceiver4kA, 0x7000, 6, 3, 3, 6, 1},
        {Route::kReceiver4kA, 0x7000, 9, 3, 3, 0, 1},
        {Route::kReceiver4kA, 0x1000, 0x05, 3, 3, 0, 4},
        {Route::kReceiver4kA, 0x1000, 0x10, 3, 3, 0, 1},
    };
    for (const Case& c : cases) {
        profile.ResetToFactory();
        profile.lightMode = 0;
        Event(c.route, c.type, c.value);
        EXPECT_EQ(profile.reportRate, c.rate) << c.type << " " << c.value;
        EXPECT_EQ(profile.reportRateHs, c.rateHs) << c.type << " " << c.value;
        EXPECT_EQ(profile.lightMode, c.lightMode) << c.type << " " << c.value;
        EXPECT_EQ(profile.dpiStage, c.stage) << c.type << " " << c.value;
    }
    const std::uint8_t rate4kB[] = {0x03, 0x67, 0x20, 0x52, 0};
    link->OnReport4kB(rate4kB);
    EXPECT_EQ(profile.reportRate, 1);
    EXPECT_EQ(profile.reportRateHs, 4);
    EXPECT_EQ(state.deviceCopy.reportRateHs, 4);
}

TEST_F(LinkStateTest, OnlyBatteryReportsMoveTheBatteryDisplay) {
    flags.wirelessLink = 1;
    Event(Route::kReceiver, 0x4000, 0x0003);  // charging
    ASSERT_EQ(view.label, "charging");
    Event(Route::kReceiver, 0x6000, 2);     // a level, not "full"
    Event(Route::kReceiver, 0x5000, 0);     // an acknowledgement
    Event(Route::kReceiver, 0x7000, 0x20);  // a lighting change
    EXPECT_EQ(view.label, "charging");
    EXPECT_EQ(link->BatteryLevel(), 20) << "in percent, as the battery reports give it";
    EXPECT_TRUE(flags.ackReceived);
    loop.AdvanceMs(90);  // the charging animation still runs
    EXPECT_EQ(view.progress, (std::vector<int>{0, 2, 4}));
}

// The cable settles for a second before it is opened; the UI thread never sleeps through it.
TEST_F(LinkStateTest, CableAttachSettlesOnATimerAndASecondAttachIsIgnored) {
    flags.wirelessLink = 1;
    link->OnDriverEvent(device::kEventCableAttached);
    loop.RunUntilIdle();
    EXPECT_EQ(FakeDriver::opens, 0);
    EXPECT_NE(flags.wiredLink, device::kWiredAttached);
    loop.AdvanceMs(device::kCableSettleMs - 1);
    EXPECT_EQ(FakeDriver::opens, 0);
    loop.AdvanceMs(1);
    EXPECT_EQ(clock.SleptMs(), 0u);
    EXPECT_EQ(FakeDriver::opens, 1);
    EXPECT_EQ(flags.wiredLink, device::kWiredAttached);
    EXPECT_EQ(flags.wirelessLink, 0);
    EXPECT_EQ(view.label, "charging");
    link->OnDriverEvent(device::kEventCableAttached);
    loop.AdvanceMs(2 * device::kCableSettleMs);
    EXPECT_EQ(FakeDriver::opens, 1);

    link->OnDriverEvent(device::kEventCableDetached);
    loop.RunUntilIdle();
    EXPECT_EQ(FakeDriver::closes, 1);
    EXPECT_EQ(flags.wiredLink, device::kWiredDetached);
    EXPECT_EQ(flags.anyLink, 0);
    EXPECT_EQ(view.label, "");
    link->OnDriverEvent(0x40670164);  // a battery word from the cable acts on the receiver flag
    loop.RunUntilIdle();
    EXPECT_EQ(flags.wirelessLink, 1);
}

// What the cable reports while it settles (its charging battery) is the cable's:
// taken at once it would raise the receiver's flag, and the mouse, reachable "already", would
// not be read back over the cable when the cable came up.
TEST_F(LinkStateTest, TheCablesReportsWhileItSettlesWaitForIt) {
    flags.wiredLink = device::kWiredDetached;
    link->OnDriverEvent(device::kEventCableAttached);
    loop.AdvanceMs(device::kCableSettleMs / 2);
    link->OnDriverEvent(0x40675003);  // the battery charging, at 80 %
    loop.RunUntilIdle();
    EXPECT_EQ(flags.wirelessLink, 0);
    EXPECT_EQ(flags.anyLink, 0);
    EXPECT_EQ(main.Count(device::kMsgRequestApply), 0);
    loop.AdvanceMs(device::kCableSettleMs);
    EXPECT_EQ(flags.wiredLink, device::kWiredAttached);
    EXPECT_EQ(flags.wirelessLink, 0);
    EXPECT_EQ(main.Count(device::kMsgRequestApply), 1) << "one read-back, over the cable";
    EXPECT_EQ(view.label, "charging");
}

// The driver library sees the cable, but its configuration interface does not open (the user
// may not use the node): the page must not take it as a route, or every report and query
// would fail slowly while it looked linked. A later attach that opens brings it up.
TEST_F(LinkStateTest, ACableThatDoesNotOpenIsNoRoute) {
    flags.wirelessLink = 1;
    FakeDriver::openResult = 0;
    link->OnDriverEvent(device::kEventCableAttached);
    loop.AdvanceMs(device::kCableSettleMs);
    EXPECT_EQ(FakeDriver::opens, 1);
    EXPECT_NE(flags.wiredLink, device::kWiredAttached);
    EXPECT_FALSE(flags.CableUp());
    EXPECT_EQ(flags.wirelessLink, 1);  // the receiver still reaches the mouse
    EXPECT_TRUE(view.indicators.empty());
    EXPECT_EQ(view.label, "");
    EXPECT_EQ(main.Count(device::kMsgLinkReady), 0);

    flags.wirelessLink = 0;
    FakeDriver::openResult = 1;
    link->OnDriverEvent(device::kEventCableAttached);
    loop.AdvanceMs(device::kCableSettleMs);
    EXPECT_EQ(FakeDriver::opens, 2);
    EXPECT_EQ(flags.wiredLink, device::kWiredAttached);
    EXPECT_TRUE(flags.CableUp());
}

// Plugged and pulled again within the settle wait, from never seen and from detached: the
// cable is never opened and its indicator stays off.
TEST_F(LinkStateTest, ACableGoneBeforeItSettledIsNotOpened) {
    for (const int before : {device::kWiredNeverSeen, device::kWiredDetached}) {
        SCOPED_TRACE(before);
        FakeDriver::opens = 0;
        flags.wiredLink = before;
        link->OnDriverEvent(device::kEventCableAttached);
        loop.AdvanceMs(device::kCableSettleMs / 2);
        link->OnDriverEvent(device::kEventCableDetached);
        loop.AdvanceMs(2 * device::kCableSettleMs);
        EXPECT_EQ(FakeDriver::opens, 0);
        EXPECT_EQ(flags.wiredLink, device::kWiredDetached);
        EXPECT_FALSE(queue.HasTimer(handle, device::kTimerCableSettle));
    }
}

TEST_F(LinkStateTest, BluetoothComingUpTakesOverFromTheOtherRoutes) {
    flags.wirelessLink = 1;
    flags.wireless4kLinkA = 1;
    flags.wireless4kLinkB = 1;
    flags.wiredLink = device::kWiredAttached;
    int subscribed = 0;
    link->SetBleHooks({nullptr, [&] { return subscribed > 0; }, [&] { return ++subscribed > 0; }});
    link->OnDeviceInterfaceChange(
        0x8000, "\\\\?\\hid#{00001812-0000-1000-8000-00805f9b34fb}_dev_vid&02045e_pid&0267#9&1");
    loop.RunUntilIdle();
    EXPECT_EQ(flags.bleLink, 1);
    EXPECT_EQ(flags.wiredLink, device::kWiredDetached);
    EXPECT_EQ(flags.wirelessLink + flags.wireless4kLinkA + flags.wireless4kLinkB, 0);
    EXPECT_EQ(flags.anyLink, 1);
    EXPECT_EQ(view.label, "100%");
    loop.AdvanceMs(device::kBleRegisterMs);
    EXPECT_EQ(subscribed, 1);
    EXPECT_EQ(main.Count(device::kMsgLinkReady), 1);
    Event(Route::kBluetooth, 0x4000, 0x0003);  // charging, shown while Bluetooth is up
    ASSERT_TRUE(queue.HasTimer(handle, device::kTimerChargeAnimation));

    link->OnDeviceInterfaceChange(0x8004, "VID&02045E PID&0267");
    EXPECT_EQ(flags.bleLink, 0);
    EXPECT_FALSE(queue.HasTimer(handle, device::kTimerChargeAnimation));
    EXPECT_EQ(flags.anyLink, 0);
    link->OnDeviceInterfaceChange(0x8000, "VID_1D57&PID_FA60");
    EXPECT_EQ(flags.bleLink, 0);
}

// BlueZ may resolve the mouse's services only after the first try: the subscription is tried
// again every 2 s while the link is up, until it holds; then, and once the link is down, no
// more.
TEST_F(LinkStateTest, TheSubscriptionIsRetriedUntilItHolds) {
    for (bool unplugged : {false, true}) {
        SCOPED_TRACE(unplugged ? "unplugged before it held" : "held at the third try");
        int tries = 0;
        link->SetBleHooks({nullptr, [&] { return tries >= 3; }, [&] { return ++tries >= 3; }});
        link->SetBluetoothLink(true);
        loop.AdvanceMs(2 * device::kBleRegisterMs);
        EXPECT_EQ(tries, 2);
        if (unplugged) link->SetBluetoothLink(false);
        loop.AdvanceMs(5 * device::kBleRegisterMs);
        EXPECT_EQ(tries, unplugged ? 2 : 3);
        EXPECT_FALSE(queue.HasTimer(handle, device::kTimerBleRegister));
        EXPECT_EQ(main.Count(device::kMsgLinkReady), unplugged ? 0 : 1);
        link->SetBluetoothLink(false);
        main.posted.clear();
    }
}

// Bluetooth marks the cable detached when it comes up, but the cable device stays open and
// stays the route until the cable itself goes.
TEST_F(LinkStateTest, TheOpenCableStaysTheRouteWhileBluetoothIsUp) {
    link->Start(false);
    ASSERT_TRUE(flags.cableOpen);
    link->SetBluetoothLink(true);
    loop.RunUntilIdle();
    EXPECT_EQ(flags.wiredLink, device::kWiredDetached);
    EXPECT_TRUE(flags.CableUp());
    link->OnDriverEvent(device::kEventCableAttached);  // the open device is not opened again
    EXPECT_EQ(FakeDriver::opens, 1);
    link->OnDriverEvent(device::kEventCableDetached);
    EXPECT_EQ(FakeDriver::closes, 1);
    EXPECT_FALSE(flags.CableUp());
    EXPECT_EQ(flags.anyLink, 1);  // Bluetooth still reaches the mouse
}

TEST_F(LinkStateTest, StartOpensTheCableThroughTheDriverLibrary) {
    link->Start(false);
    loop.RunUntilIdle();
    EXPECT_EQ(FakeDriver::opens, 1);
    EXPECT_EQ(flags.wiredLink, device::kWiredAttached);
    EXPECT_EQ(flags.anyLink, 1);
    EXPECT_EQ(main.Count(device::kMsgLinkReady), 1);
    EXPECT_EQ(view.label, "charging");
    // No Bluetooth found: its link change leaves the cable's charging animation running.
    loop.AdvanceMs(2 * device::kChargeAnimationMs);
    EXPECT_EQ(view.progress, (std::vector<int>{0, 2}));
    // The mouse became reachable: read back what it holds, once.
    ASSERT_EQ(main.Count(device::kMsgRequestApply), 1);
    const auto request =
        std::find_if(main.posted.begin(), main.posted.end(),
                     [](const os::Message& m) { return m.message == device::kMsgRequestApply; });
    EXPECT_EQ(request->wParam, device::kRequestReadBack);
    Event(Route::kReceiver, 0x4000, 0x5001);  // a second route: still reachable, no read-back
    EXPECT_EQ(main.Count(device::kMsgRequestApply), 1);

    FakeDriver::openResult = 0;
    device::LinkState noCable(flags, state, view, handle, &driver, clock, {});
    noCable.Start(false);
    EXPECT_EQ(flags.wiredLink, device::kWiredNeverSeen);
    device::LinkState noLibrary(flags, state, view, handle, nullptr, clock, {});
    noLibrary.Start(true);
    EXPECT_EQ(flags.bleLink, 1);
}

// Hidden, the animation keeps no timer and draws nothing; shown again, the bar is at once
// where the animation would have been, and charging that began or ended meanwhile holds.
TEST_F(LinkStateTest, TheChargingAnimationWaitsForTheWindowAndResumesWhereItWouldBe) {
    const auto animating = [&] { return queue.HasTimer(handle, device::kTimerChargeAnimation); };
    link->Start(false);
    loop.AdvanceMs(2 * device::kChargeAnimationMs);
    ASSERT_EQ(view.progress, (std::vector<int>{0, 2}));
    link->SetWindowShown(false);
    EXPECT_FALSE(animating());
    loop.AdvanceMs(10 * device::kChargeAnimationMs);
    EXPECT_EQ(view.progress.size(), 2u);
    // Ten steps on from 4, the next it would have shown, and 51 steps (0 to 100) make a round.
    link->SetWindowShown(true);
    EXPECT_EQ(view.progress.back(), 24);
    loop.AdvanceMs(device::kChargeAnimationMs);
    EXPECT_EQ(view.progress.back(), 26);
    link->SetWindowShown(false);
    loop.AdvanceMs(51 * device::kChargeAnimationMs);
    link->SetWindowShown(true);
    EXPECT_EQ(view.progress.back(), 28);

    // A full battery reported while hidden stays full when the window shows.
    link->SetWindowShown(false);
    Event(Route::kReceiver, 0x4000, 0x6402);
    EXPECT_EQ(view.progress.back(), 100);
    link->SetWindowShown(true);
    EXPECT_FALSE(animating());
    EXPECT_EQ(view.progress.back(), 100);

    // Charging reported while hidden starts nothing until the window shows.
    link->SetWindowShown(false);
    Event(Route::kReceiver, 0x4000, 0x6403);
    EXPECT_EQ(view.label, "charging");
    EXPECT_FALSE(animating());
    link->SetWindowShown(true);
    EXPECT_TRUE(animating());
}

}  // namespace
