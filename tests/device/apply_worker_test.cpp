// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "device/apply_worker.h"
#include "device/link_messages.h"
#include "device/settings_reports.h"
#include "emu/emulated_mouse.h"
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
    // Writes taken before the cable is pulled; negative: no end.
    static inline int writesBeforeUnplug = -1;

    static std::int32_t SetFeature(const std::uint8_t* b, std::int32_t n) {
        std::lock_guard lock(mutex);
        watchdogRunningAtWrite.push_back(
            mainQueue->HasTimer(mainWindow, device::kTimerReceiverWatchdog));
        if (writesBeforeUnplug == 0) return 0;
        if (writesBeforeUnplug > 0) --writesBeforeUnplug;
        writes.emplace_back(b, b + n);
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
        if (reply.empty()) return 0;  // the mouse did not answer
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

struct FakeBle : device::BleWrite {
    bool accept = true;
    std::vector<Bytes> writes;  // those accepted
    bool WriteValue(std::span<const std::uint8_t> value) override {
        if (accept) writes.emplace_back(value.begin(), value.end());
        return accept;
    }
};

// The command of each report in `writes`, once for each run of equal ones (the chunks of a
// long report, a receiver's repeated sends), queries left out.
std::vector<int> CommandsOf(const std::vector<Bytes>& writes) {
    std::vector<int> out;
    for (const Bytes& w : writes) {
        if (w.empty() || w[0] == device::kQueryCommand) continue;
        if (out.empty() || out.back() != w[0]) out.push_back(w[0]);
    }
    return out;
}

struct Host : device::WorkerHost {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<BusyIndicator, bool>> busy;
    std::vector<bool> outcomes;
    std::vector<device::ReadBackOutcome> readBacks;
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
    void ShowApplyOutcome(bool reachedMouse) override { outcomes.push_back(reachedMouse); }
    void ShowReadBackOutcome(const device::ReadBackOutcome& o) override { readBacks.push_back(o); }
    void ApplyEnded(std::uint64_t number, bool reachedMouse) override {
        ended.emplace_back(number, reachedMouse);
    }
    std::vector<std::pair<std::uint64_t, bool>> ended;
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
        mouse.Reset();
        FakeCable::writes.clear();
        FakeCable::watchdogRunningAtWrite.clear();
        FakeCable::writesBeforeUnplug = -1;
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
    void TearDown() override {
        clock.SetSleepHook({});
        links.configHandle.Set(nullptr);
        links.wireless4kHandleA.Set(nullptr);
        for (hid_device* h : opened) hid_close(h);
        mouse.Reset();
        os::DestroyWindowHandle(handle);
    }

    enum class Via { kCable, kReceiver, kBluetooth };

    hid_device* Open(emu::Transport transport, int unit, std::uint16_t pid, std::uint16_t page,
                     std::uint16_t usage) {
        mouse.Plug(transport, unit);
        hid_device_info* list = hid_enumerate(emu::kMakerVendorId, pid);
        hid_device* h = nullptr;
        for (hid_device_info* d = list; d != nullptr && h == nullptr; d = d->next)
            if (d->usage_page == page && d->usage == usage) h = hid_open_path(d->path);
        hid_free_enumeration(list);
        if (h != nullptr) opened.push_back(h);
        return h;
    }
    static std::shared_ptr<hid_device> Borrowed(hid_device* h) {
        return std::shared_ptr<hid_device>(h, [](hid_device*) {});
    }

    // Only `via` up. The 2.4 GHz receiver's acknowledgements are taken while the channel
    // sleeps, as the UI thread would take them from its status interface.
    void UpOnly(Via via) {
        links.wiredLink = via == Via::kCable ? device::kWiredAttached : device::kWiredDetached;
        links.bleLink = via == Via::kBluetooth ? 1 : 0;
        links.wirelessLink = 0;
        links.configHandle.Set(nullptr);
        clock.SetSleepHook({});
        if (via != Via::kReceiver) return;
        hid_device* config =
            Open(emu::Transport::kReceiver, 0, emu::kReceiverProductId, 0x000B, 0x0000);
        hid_device* status =
            Open(emu::Transport::kReceiver, 0, emu::kReceiverProductId, 0x000A, 0x0000);
        ASSERT_NE(config, nullptr);
        ASSERT_NE(status, nullptr);
        hid_set_nonblocking(status, 1);
        links.configHandle.Set(Borrowed(config));
        links.wirelessLink = 1;
        clock.SetSleepHook([this, status](std::uint32_t) {
            std::array<std::uint8_t, 64> r{};
            while (hid_read(status, r.data(), r.size()) > 0)
                if (r[0] == 0x03 && r[1] == 0x67 && r[2] == 0x50 && r[3] == 0)
                    links.ackReceived = true;
        });
    }
    // The route drops every write from now on (the cable pulled, the mouse out of the
    // receiver's reach, the Bluetooth write refused), or takes them again.
    void Refuse(Via via, bool refuse) {
        if (via == Via::kCable) FakeCable::writesBeforeUnplug = refuse ? 0 : -1;
        if (via == Via::kReceiver) mouse.WithholdAcks(refuse);
        if (via == Via::kBluetooth) ble.accept = !refuse;
    }
    // The read-back over `via`: over Bluetooth the query, then the mouse's answer, which holds
    // what the cable's replies hold, cut to its first `answerBytes`.
    device::ReadBackBlocks ReadBackOver(Via via, std::size_t answerBytes = 63) {
        if (via != Via::kBluetooth) return worker.ReadBack();
        EXPECT_EQ(worker.ReadBack().Count(), 0);
        Bytes answer(63, 0);
        answer[0] = 0xA0;
        answer[1] = 2;  // the rate code of the cable's rate reply
        std::copy_n(FakeCable::dpiReply.begin() + 3, 49, answer.begin() + 3);
        std::copy_n(FakeCable::lightingReply.begin() + 3, 8, answer.begin() + 53);
        answer.resize(answerBytes);
        return worker.FinishBleReadBack(answer);
    }
    // The commands the route took since the last call.
    std::vector<int> Taken(Via via) {
        std::vector<Bytes> writes;
        if (via == Via::kCable) {
            std::lock_guard lock(FakeCable::mutex);
            writes.swap(FakeCable::writes);
        } else if (via == Via::kReceiver) {
            for (const emu::HostWrite& w : mouse.Writes())
                if (w.transport == emu::Transport::kReceiver && w.feature)
                    writes.push_back(w.bytes);
            mouse.ClearWrites();
        } else {
            writes.swap(ble.writes);
        }
        return CommandsOf(writes);
    }

    os::VirtualClock clock;
    os::MessageQueue queue{clock};
    NullTarget mainTarget;
    os::WindowHandle handle = os::CreateWindowHandle(&mainTarget, queue);
    device::LinkFlags links;
    platform::DriverEntryPoints driver;
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    std::vector<hid_device*> opened;
    FakeBle ble;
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
    state.deviceCopy = profile;  // as loading the profiles leaves it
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

// The read-back runs whenever the mouse becomes reachable again. An edit that it does not
// hold yet, made while it was out of reach or sent by an apply that failed, stays in the
// profile through the read-back on every route, and the next apply writes it.
TEST_F(ApplyWorkerTest, AReadBackKeepsAnEditTheMouseDoesNotHoldYet) {
    for (const Via via : {Via::kCable, Via::kBluetooth}) {
        for (bool applyFailed : {false, true}) {
            SCOPED_TRACE(std::string(via == Via::kCable ? "cable, " : "Bluetooth, ") +
                         (applyFailed ? "apply failed" : "edited out of reach"));
            UpOnly(via);
            profile.ResetToFactory();
            state.deviceCopy = profile;
            state.unwritten = {};
            profile.dpiX[1] = 40;
            profile.lightColor = 0x00204060;
            if (applyFailed) {
                Refuse(via, true);
                EXPECT_FALSE(worker.Apply());
                Refuse(via, false);
            }
            EXPECT_EQ(ReadBackOver(via).Count(), 3);
            EXPECT_EQ(profile.dpiX[1], 40);
            EXPECT_EQ(profile.lightColor, 0x00204060u);
            EXPECT_EQ(state.deviceCopy.lightColor, 0x030201u);
            EXPECT_EQ(profile.reportRate, 2);  // what the mouse holds, where nothing waits
            Taken(via);
            EXPECT_TRUE(worker.Apply());
            EXPECT_EQ(Taken(via), (std::vector<int>{0x0C, 0x04, 0x05}));
        }
    }
}

// A notification carries at most MTU - 3 bytes: at the default MTU of 23 the answer ends
// after 20, within the DPI block. The blocks it does not reach were not answered: they keep
// their values, and the outcome says so.
TEST_F(ApplyWorkerTest, ABluetoothAnswerCutShortAnswersOnlyTheBlocksItHolds) {
    UpOnly(Via::kBluetooth);
    profile.dpiX[0] = 77;
    state.deviceCopy = profile;
    const model::ProfileSettings copied = state.deviceCopy;
    const device::ReadBackBlocks answered = ReadBackOver(Via::kBluetooth, 20);
    EXPECT_TRUE(answered.reportRate);
    EXPECT_FALSE(answered.dpi);
    EXPECT_FALSE(answered.lighting);
    EXPECT_EQ(profile.reportRate, 2);
    EXPECT_EQ(profile.dpiX[0], 77);
    EXPECT_EQ(profile.lightColor, copied.lightColor);
    EXPECT_EQ(state.deviceCopy.dpiX, copied.dpiX);
    EXPECT_EQ(state.deviceCopy.lightColor, copied.lightColor);
    ASSERT_EQ(host.readBacks.size(), 1u);
    EXPECT_EQ(host.readBacks[0].route, device::Route::kBluetooth);
    EXPECT_EQ(host.readBacks[0].answered.Count(), 1);
}

// The outcome names the route the queries took, so that the page can say how it waited.
TEST_F(ApplyWorkerTest, AReadBackOutcomeNamesItsRoute) {
    const std::pair<Via, device::Route> cases[] = {{Via::kCable, device::Route::kCable},
                                                   {Via::kReceiver, device::Route::kReceiver},
                                                   {Via::kBluetooth, device::Route::kBluetooth}};
    for (const auto& [via, route] : cases) {
        UpOnly(via);
        host.readBacks.clear();
        ReadBackOver(via);
        ASSERT_EQ(host.readBacks.size(), 1u);
        EXPECT_EQ(host.readBacks[0].route, route);
        EXPECT_EQ(host.readBacks[0].answered.Count(), 3);
    }
}

TEST_F(ApplyWorkerTest, UnansweredBlocksKeepTheirValues) {
    FakeCable::dpiReply = {4, 10};  // too short: counts as an attempt, never parsed
    FakeCable::lightingReply = {};
    profile.dpiX[0] = 77;
    profile.lightColor = 0x123456;
    const model::Colour copied = state.deviceCopy.lightColor;
    const device::ReadBackBlocks answered = worker.ReadBack();
    EXPECT_TRUE(answered.reportRate);
    EXPECT_FALSE(answered.dpi);
    EXPECT_FALSE(answered.lighting);
    EXPECT_EQ(profile.dpiX[0], 77);
    EXPECT_EQ(profile.lightColor, 0x123456u);
    EXPECT_EQ(state.deviceCopy.lightColor, copied);
    EXPECT_EQ(host.saves, 1);  // the read-back still saves and refreshes
    EXPECT_EQ(host.refreshes, 1);
}

// A route that takes no query (the cable device not open, a receiver without its command
// handle) fails the first one, and that ends the read-back: the other tries and blocks would
// fail the same way, for minutes, and nothing they could not read may change the profile.
TEST_F(ApplyWorkerTest, AReadBackWhoseQueriesCannotLeaveEndsAtTheFirst) {
    for (const Via via : {Via::kCable, Via::kReceiver}) {
        SCOPED_TRACE(via == Via::kCable ? "cable" : "receiver");
        UpOnly(Via::kCable);
        Refuse(Via::kCable, true);
        if (via == Via::kReceiver) {
            links.wiredLink = device::kWiredDetached;
            links.wirelessLink = 1;  // raised by its status reports; no command handle
        }
        profile.lightColor = 0x00204060;
        const model::ProfileSettings before = profile;
        const model::ProfileSettings copied = state.deviceCopy;
        const std::uint64_t start = clock.SleptMs();
        EXPECT_EQ(worker.ReadBack().Count(), 0);
        // At most one query's round of tries and waits.
        EXPECT_LE(clock.SleptMs() - start, device::kQuerySleepMs * (1 + device::kQueryTries));
        EXPECT_TRUE(profile == before);
        EXPECT_TRUE(state.deviceCopy == copied);
        Refuse(Via::kCable, false);
    }
}

// The program ends while a read-back runs: it gives up at its next wait, reads nothing more,
// and a read-back still waiting does not begin.
TEST_F(ApplyWorkerTest, StopCutsAReadBackShort) {
    std::size_t writesAtStop = 0;
    clock.SetSleepHook([&](std::uint32_t) {
        if (clock.SleptMs() < 2 * device::kQuerySleepMs) return;
        std::lock_guard lock(FakeCable::mutex);
        if (writesAtStop == 0) writesAtStop = FakeCable::writes.size();
        if (writesAtStop != 0) worker.Stop();
    });
    const model::ProfileSettings before = profile;
    EXPECT_EQ(worker.ReadBack().Count(), 0);
    EXPECT_LE(clock.SleptMs(), 3 * device::kQuerySleepMs);
    EXPECT_EQ(FakeCable::writes.size(), writesAtStop);
    EXPECT_TRUE(profile == before);
    clock.SetSleepHook({});
    const std::uint64_t slept = clock.SleptMs();
    worker.HandleRequest(1);
    EXPECT_EQ(clock.SleptMs(), slept);
    EXPECT_TRUE(worker.Apply());  // an apply still writes to the end
}

TEST_F(ApplyWorkerTest, ABluetoothQueryThatCannotBeWrittenEndsTheReadBack) {
    links.wiredLink = device::kWiredDetached;
    links.bleLink = 1;
    ble.accept = false;
    EXPECT_EQ(worker.ReadBack().Count(), 0);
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

// An apply whose writes the route drops leaves the mouse without the edit: the next apply over
// a working route writes it, and once it is written no apply writes it again.
TEST_F(ApplyWorkerTest, WhatAFailedApplyDidNotWriteTheNextApplyWrites) {
    struct Case {
        const char* name;
        Via via;
    };
    const Case cases[] = {
        {"cable", Via::kCable}, {"2.4 GHz", Via::kReceiver}, {"Bluetooth", Via::kBluetooth}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile.ResetToFactory();
        state.deviceCopy = profile;
        host.outcomes.clear();
        UpOnly(c.via);
        profile.dpiColor[2] = 0x00AA5500;
        profile.lightColor = 0x00204060;

        Refuse(c.via, true);
        EXPECT_FALSE(worker.Apply());
        Taken(c.via);
        Refuse(c.via, false);
        EXPECT_TRUE(worker.Apply());
        EXPECT_EQ(Taken(c.via), (std::vector<int>{0x0C, 0x04, 0x05}));
        EXPECT_TRUE(worker.Apply());
        EXPECT_EQ(Taken(c.via), (std::vector<int>{0x0C}));
        EXPECT_EQ(host.outcomes, (std::vector<bool>{false, true, true}));
        if (c.via == Via::kReceiver) {
            EXPECT_EQ(mouse.State().lightColour, (emu::Rgb{0x60, 0x40, 0x20}));
        }
    }
}

// The cable pulled in the middle of an apply: what went before is written, what came after
// is what the next apply writes, down to the one macro whose block did not arrive whole.
TEST_F(ApplyWorkerTest, ACablePulledMidApplyLeavesOnlyWhatItDidNotTake) {
    for (std::size_t k : {1u, 9u}) {
        profile.buttons[k].function = model::kFunctionMacro;
        profile.buttons[k].macroActionCount = 2;
        profile.buttons[k].macroActions[0].code = 0x04;
        profile.buttons[k].macroActions[0].kind = 1;
        profile.buttons[k].macroActions[1].code = 0x04;
        profile.buttons[k].macroActions[1].kind = 2;
    }
    state.writeAll = true;
    // Start, DPI, lighting, report rate, buttons, button 2's macro block (three chunks),
    // then the first chunk of button 10's.
    FakeCable::writesBeforeUnplug = 5 + 3 + 1;
    EXPECT_FALSE(worker.Apply());
    FakeCable::writes.clear();
    FakeCable::writesBeforeUnplug = -1;
    EXPECT_TRUE(worker.Apply());
    ASSERT_EQ(FakeCable::Commands(), (std::vector<int>{0x0C, 0x09, 0x09, 0x09}));
    EXPECT_EQ(FakeCable::writes[1][2], device::FirstMacroBlockNumber(9));
    EXPECT_EQ(host.outcomes, (std::vector<bool>{false, true}));
}

// An end signal in the middle of a long apply, on each route (the receiver's mouse out of
// reach, as when no acknowledgement can arrive any more): the apply stops at once, without
// another wait, and what it did not write is what the next apply writes.
TEST_F(ApplyWorkerTest, AnApplyCutShortStopsAtOnceAndLeavesTheRestDue) {
    for (const Via via : {Via::kCable, Via::kReceiver, Via::kBluetooth}) {
        SCOPED_TRACE(static_cast<int>(via));
        profile.ResetToFactory();
        for (std::size_t k = 1; k < 10; ++k) {
            profile.buttons[k].function = model::kFunctionMacro;
            profile.buttons[k].macroActionCount = 2;
            profile.buttons[k].macroActions[0].kind = 1;
            profile.buttons[k].macroActions[1].kind = 2;
        }
        state.deviceCopy = profile;
        state.writeAll = true;
        state.unwritten = {};
        UpOnly(via);
        if (via == Via::kReceiver) Refuse(via, true);
        device::ApplyWorker cut{state, channel, links, ble, host, handle, clock};
        std::uint64_t sleptAtCut = 0;
        clock.SetSleepHook([&](std::uint32_t ms) {
            // The wait in flight counts once it is over.
            if (sleptAtCut == 0 && clock.SleptMs() >= 4000) {
                sleptAtCut = clock.SleptMs() + ms;
                cut.CutShort();
            }
        });
        EXPECT_FALSE(cut.Apply());
        ASSERT_NE(sleptAtCut, 0u);
        EXPECT_EQ(clock.SleptMs(), sleptAtCut) << "no wait after the signal";
        ASSERT_FALSE(Taken(via).empty());
        cut.HandleRequest(0);
        EXPECT_TRUE(Taken(via).empty()) << "no apply begins after the signal";

        clock.SetSleepHook({});
        if (via == Via::kReceiver) {
            Refuse(via, false);
            UpOnly(via);
        }
        device::ApplyWorker next{state, channel, links, ble, host, handle, clock};
        EXPECT_TRUE(next.Apply());
        const std::vector<int> rest = Taken(via);
        ASSERT_FALSE(rest.empty());
        EXPECT_EQ(rest.back(), 0x09) << "the macros' blocks are still due";
        EXPECT_TRUE(next.Apply());
        EXPECT_EQ(Taken(via), (std::vector<int>{0x0C})) << "nothing is left due";
    }
}

// Whoever waits for the apply that carries a change hears of it by its number: one written,
// one that no route took, and a request dropped for want of a route each end one.
TEST_F(ApplyWorkerTest, EveryApplyRequestEndsWithItsNumber) {
    profile.lightColor = 0x00204060;
    worker.HandleRequest(0);
    links.wiredLink = device::kWiredDetached;
    worker.HandleRequest(0);
    worker.HandleRequest(1);  // a read-back is no apply
    links.bleLink = 1;
    ble.accept = false;
    profile.lightColor = 0x00102030;
    worker.HandleRequest(0);
    EXPECT_EQ(host.ended,
              (std::vector<std::pair<std::uint64_t, bool>>{{1, true}, {2, false}, {3, false}}));
    EXPECT_EQ(state.appliesBegun, 3u);
    EXPECT_EQ(state.appliesEnded, 3u);
}

// Bluetooth cannot carry the report rate: an apply that wrote everything else reached the
// mouse, and the rate waits for a route that carries it.
TEST_F(ApplyWorkerTest, OverBluetoothTheReportRateWaitsForAnotherRoute) {
    UpOnly(Via::kBluetooth);
    profile.reportRate = 1;
    profile.lightColor = 0x00204060;
    EXPECT_TRUE(worker.Apply());
    EXPECT_EQ(Taken(Via::kBluetooth), (std::vector<int>{0x0C, 0x05}));
    UpOnly(Via::kCable);
    EXPECT_TRUE(worker.Apply());
    EXPECT_EQ(Taken(Via::kCable), (std::vector<int>{0x0C, 0x06}));
    EXPECT_EQ(host.outcomes, (std::vector<bool>{true, true}));
}

// With only the 4K receiver up, which carries no settings reports, nothing is written.
TEST_F(ApplyWorkerTest, WithOnlyThe4kReceiverAnApplyDoesNotReachTheMouse) {
    links.wiredLink = device::kWiredDetached;
    links.wireless4kLinkA = 1;
    profile.lightColor = 0x00204060;
    EXPECT_FALSE(worker.Apply());
    UpOnly(Via::kCable);
    EXPECT_TRUE(worker.Apply());
    EXPECT_EQ(FakeCable::Commands(), (std::vector<int>{0x0C, 0x05}));
}

// A 4K receiver whose mouse is away echoes nothing: its reads return no bytes. Read as
// replies, they would put zeros into every field of the three blocks.
TEST_F(ApplyWorkerTest, ASilent4kReceiverAnswersNoBlock) {
    links.wiredLink = device::kWiredDetached;
    hid_device* idle =
        Open(emu::Transport::kReceiver4k, 1, emu::kReceiver4kProductId, 0xFF00, 0x0001);
    ASSERT_NE(idle, nullptr);
    links.wireless4kHandleA.Set(Borrowed(idle));
    links.wireless4kLinkA = 1;
    profile.reportRate = 2;
    profile.lightSpeed = 4;
    profile.lightColor = 0x00204060;
    profile.keyDebounce = 3;
    const model::ProfileSettings before = profile;
    const model::ProfileSettings copied = state.deviceCopy;
    const device::ReadBackBlocks answered = worker.ReadBack();
    EXPECT_EQ(answered.Count(), 0);
    EXPECT_TRUE(profile == before);
    EXPECT_TRUE(state.deviceCopy == copied);
}

}  // namespace
