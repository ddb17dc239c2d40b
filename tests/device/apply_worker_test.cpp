#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "device/apply_worker.h"
#include "device/link_messages.h"
#include "device/settings_reports.h"
#include "os/message_queue.h"

namespace {

using device::BusyIndicator;
using Bytes = std::vector<std::uint8_t>;

// The cable as the driver library presents it: every write recorded, replies from a table.
struct FakeCable {
    static inline std::mutex mutex;
    static inline std::vector<Bytes> writes;
    static inline std::vector<bool> watchdogRunningAtWrite;
    static inline os::MessageQueue* mainQueue = nullptr;
    static inline os::WindowHandle mainWindow = 0;
    static inline Bytes dpiReply, lightingReply, rateReply;

    static std::int32_t SetFeature(const std::uint8_t* b, std::int32_t n) {
        std::lock_guard lock(mutex);
        writes.emplace_back(b, b + n);
        watchdogRunningAtWrite.push_back(
            mainQueue->HasTimer(mainWindow, device::kTimerReceiverWatchdog));
        return 1;
    }
    static std::int32_t GetFeature(std::uint8_t* b, std::int32_t n) {
        std::lock_guard lock(mutex);
        Bytes reply;
        switch (b[0]) {
            case 0xA0:
                reply = {0xA0, 0x01};
                break;
            case device::kCmdDpi:
                reply = dpiReply;
                break;
            case device::kCmdLighting:
                reply = lightingReply;
                break;
            case device::kCmdReportRate:
                reply = rateReply;
                break;
            default:
                return 0;
        }
        std::copy_n(reply.begin(), std::min<std::size_t>(reply.size(), static_cast<std::size_t>(n)),
                    b);
        return 1;
    }
    static std::vector<int> Commands() {
        std::lock_guard lock(mutex);
        std::vector<int> out;
        for (const Bytes& w : writes) {
            if (w[0] != 0xA0) out.push_back(w[0]);
        }
        return out;
    }
};

struct Host : device::WorkerHost {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<BusyIndicator, bool>> busy;
    int saves = 0, refreshes = 0;
    void ShowBusy(BusyIndicator w, bool s) override {
        {
            std::lock_guard lock(mutex);
            busy.emplace_back(w, s);
        }
        cv.notify_all();
    }
    void RefreshPage() override { ++refreshes; }
    void SaveStore() override { ++saves; }
    void WaitForIdle(std::size_t events) {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return busy.size() >= events; });
    }
};

struct NullTarget : os::MessageTarget {
    os::LResult HandleMessage(std::uint32_t, os::WParam, os::LParam) override { return 0; }
};

class ApplyWorkerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeCable::writes.clear();
        FakeCable::watchdogRunningAtWrite.clear();
        FakeCable::mainQueue = &queue;
        FakeCable::mainWindow = handle;
        FakeCable::dpiReply = Bytes(56, 0);
        FakeCable::dpiReply[0] = 4;
        FakeCable::dpiReply[1] = 56;
        FakeCable::dpiReply[3 + 5] = 0x0F;  // stage 1: 800 DPI
        FakeCable::dpiReply[3 + 21] = 3;
        FakeCable::lightingReply = {5, 15, 1, 0x20, 0xA3, 0x58, 1, 2, 3, 9, 6};
        FakeCable::rateReply = {6, 9, 1, 0x52};
        driver.SetFeature = &FakeCable::SetFeature;
        driver.GetFeature = &FakeCable::GetFeature;
        profile.ResetToFactory();
        state.current = &profile;
        state.deviceCopy = profile;
        links.wiredLink = device::kWiredAttached;
    }
    void TearDown() override { os::DestroyWindowHandle(handle); }

    os::VirtualClock clock;
    os::MessageQueue queue{clock};
    NullTarget mainTarget;
    os::WindowHandle handle = os::CreateWindowHandle(&mainTarget, queue);
    device::LinkFlags links;
    platform::DriverEntryPoints driver;
    device::BleWrite ble;
    device::ReportChannel channel{links, driver, clock, ble};
    device::DeviceState state;
    model::ProfileSettings profile;
    Host host;
    device::ApplyWorker worker{state, channel, links, ble, host, handle, clock};
};

TEST_F(ApplyWorkerTest, WritesOnlyWhatDiffersFromTheDeviceCopy) {
    state.writeAll = true;  // as after loading the profiles
    worker.HandleRequest(0);
    EXPECT_EQ(FakeCable::Commands(), (std::vector<int>{0x0C, 0x04, 0x05, 0x06, 0x08}));
    EXPECT_FALSE(state.writeAll);

    FakeCable::writes.clear();
    profile.dpiColor[4] = 0x00112233;
    worker.HandleRequest(0);
    EXPECT_EQ(FakeCable::Commands(), (std::vector<int>{0x0C, 0x04}));
    EXPECT_EQ(state.deviceCopy.dpiColor[4], 0x00112233u);

    FakeCable::writes.clear();
    profile.moveMode = 1;
    profile.SetName(u"renamed");
    worker.HandleRequest(0);
    EXPECT_EQ(FakeCable::Commands(), (std::vector<int>{0x0C}));
    EXPECT_EQ(host.saves, 3);
    EXPECT_EQ(host.busy,
              (std::vector<std::pair<BusyIndicator, bool>>{{BusyIndicator::kApply, true},
                                                           {BusyIndicator::kApply, false},
                                                           {BusyIndicator::kApply, true},
                                                           {BusyIndicator::kApply, false},
                                                           {BusyIndicator::kApply, true},
                                                           {BusyIndicator::kApply, false}}));
}

TEST_F(ApplyWorkerTest, TheWatchdogsRestAsLongAsAnApplyRuns) {
    os::SetTimer(handle, device::kTimerReceiverWatchdog, device::kWatchdogMs);
    state.writeAll = true;
    worker.HandleRequest(0);
    ASSERT_FALSE(FakeCable::watchdogRunningAtWrite.empty());
    for (bool running : FakeCable::watchdogRunningAtWrite) EXPECT_FALSE(running);
    for (auto id : {device::kTimerReceiverWatchdog, device::kTimerReceiver4kAWatchdog,
                    device::kTimerReceiver4kBWatchdog}) {
        EXPECT_TRUE(queue.HasTimer(handle, id)) << id;
    }
}

TEST_F(ApplyWorkerTest, WithNoRouteNothingHappens) {
    links.wiredLink = device::kWiredDetached;
    profile.dpiX[0] = 99;
    for (os::WParam request : {0u, 1u}) worker.HandleRequest(request);
    EXPECT_TRUE(FakeCable::writes.empty());
    EXPECT_EQ(state.deviceCopy.dpiX[0], 16);
    EXPECT_EQ(host.saves, 0);
    EXPECT_TRUE(host.busy.empty());
}

TEST_F(ApplyWorkerTest, ReadBackParsesWhatTheFirmwareHolds) {
    state.writeAll = true;
    profile.dpiX[0] = 77;
    worker.HandleRequest(1);
    EXPECT_EQ(profile.dpiX[0], 16);  // bytes 0x0F / 0x00: 800 DPI
    EXPECT_EQ(profile.dpiStage, 2);
    EXPECT_EQ(profile.reportRate, 2);
    EXPECT_EQ(profile.reportRateHs, 5);
    EXPECT_EQ(profile.lightMode, 2);
    EXPECT_EQ(profile.lightSpeed, 6);
    EXPECT_EQ(profile.lightBrightness, 8);
    EXPECT_EQ(profile.sleepTimer, 0xA5);
    EXPECT_EQ(profile.lightColor, 0x030201u);
    EXPECT_EQ(profile.keyDebounce, 6);
    EXPECT_EQ(state.deviceCopy, profile);
    EXPECT_TRUE(state.writeAll);  // buttons and macros are not read back
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(FakeCable::Commands(), std::vector<int>{});  // queries only, no settings written
}

TEST_F(ApplyWorkerTest, AfterAReadBackTheNextApplyStillWritesWhatTheMouseMayLack) {
    // The read-back runs whenever the mouse becomes reachable: right after start, or after
    // an edit made while it was out of reach.
    struct Case {
        const char* name;
        bool writeAll;
        bool buttonEdited;
        std::vector<int> written;
    };
    const Case cases[] = {
        {"after start", true, false, {0x0C, 0x04, 0x05, 0x06, 0x08}},
        {"button edited out of reach", false, true, {0x0C, 0x08}},
        {"nothing pending", false, false, {0x0C}},
    };
    for (const Case& c : cases) {
        profile.ResetToFactory();
        state.deviceCopy = profile;
        state.writeAll = c.writeAll;
        if (c.buttonEdited) profile.buttons[4].function = 9;
        worker.HandleRequest(1);
        FakeCable::writes.clear();
        worker.HandleRequest(0);
        EXPECT_EQ(FakeCable::Commands(), c.written) << c.name;
        EXPECT_EQ(state.deviceCopy, profile) << c.name;
    }
}

TEST_F(ApplyWorkerTest, UnansweredBlocksKeepTheirValues) {
    FakeCable::dpiReply = {4, 10};  // too short: counts as an attempt, never parsed
    FakeCable::lightingReply = {};
    profile.dpiX[0] = 77;
    profile.lightColor = 0x123456;
    worker.HandleRequest(1);
    EXPECT_EQ(profile.dpiX[0], 77);
    EXPECT_EQ(host.saves, 1);  // the read-back still saves and refreshes
    EXPECT_EQ(host.refreshes, 1);
}

TEST_F(ApplyWorkerTest, ABluetoothQueryThatCannotBeWrittenEndsTheReadBack) {
    links.wiredLink = device::kWiredDetached;
    links.bleLink = 1;
    EXPECT_EQ(worker.ReadBack(), 0);
    EXPECT_EQ(host.busy, (std::vector<std::pair<BusyIndicator, bool>>{
                             {BusyIndicator::kQuery, true}, {BusyIndicator::kQuery, false}}));
}

TEST_F(ApplyWorkerTest, RequestsArriveOnTheWorkerThreadInOrder) {
    worker.Start();
    state.writeAll = true;
    os::PostThreadMessage(worker.Queue(), device::kMsgWorkerRequest, 0, 0);
    os::PostThreadMessage(worker.Queue(), device::kMsgWorkerRequest, 1, 0);
    host.WaitForIdle(4);
    {
        // The UI thread edits the profile under the lock while the worker may still run.
        std::lock_guard lock(state.mutex);
        profile.lightMode = 3;
    }
    worker.Stop();
    EXPECT_EQ(host.busy[0].first, BusyIndicator::kApply);
    EXPECT_EQ(host.busy[2].first, BusyIndicator::kQuery);
    EXPECT_EQ(worker.Queue(), 0u);
}

}  // namespace
