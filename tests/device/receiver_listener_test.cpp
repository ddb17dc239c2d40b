// SPDX-License-Identifier: MIT
// The receiver listeners on virtual time, against the emulated mouse's hidapi: which
// interfaces they open, how a status interface is paired and accepted, which reports go on,
// removals, and the hub's links through them when a receiver is pulled. No reader thread runs
// here: each poll is made by hand, and what it reads reaches the UI thread's queue.
#include "device/receiver_listener.h"

#include <hidapi.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/device_hub.h"
#include "device/link_messages.h"
#include "device/mouse_probe.h"
#include "emu/emulated_mouse.h"
#include "os/manual_loop.h"
#include "os/message_queue.h"
#include "tests/os/temp_folder.h"

namespace {

using device::ListenerConfig;
using device::ReceiverListener;
using device::Route;
using Bytes = std::vector<std::uint8_t>;

// A status report of eight bytes, of which the last three stay zero.
Bytes Report(std::uint8_t id, std::uint8_t tag, std::uint8_t type, std::uint8_t low = 0,
             std::uint8_t high = 0) {
    return {id, tag, type, low, high, 0, 0, 0};
}
// The same leading bytes that the emulated mouse sends for a battery level of 80, with the level
// in the fifth byte.
const Bytes kLinkedBattery = Report(3, 0x67, 0x40, 1, 80);

// The main window as far as the listeners need it: it runs their watchdog timers.
struct MainWindow : os::MessageTarget {
    // Empty unless a fixture sets it. The listener tests leave it so and look at the queue's
    // timers instead, while the hub tests pass the timer id on to the hub.
    std::function<void(std::uintptr_t)> timer;
    os::LResult HandleMessage(std::uint32_t m, os::WParam w, os::LParam) override {
        if (m == os::kMsgTimer && timer) timer(w);
        return 0;
    }
};

// One listener at a time, driven by hand. What it passes to its sink is collected in links and
// reports, which Open() does not clear, so a test with several cases has to do that itself.
class ListenerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The emulated mouse is a single instance shared by all tests, so it is reset both before
        // and after each one.
        mouse.Reset();
        ASSERT_EQ(hid_init(), 0);
        window = os::CreateWindowHandle(&main, queue);
    }
    void TearDown() override {
        // The listener goes before the window and queue it was given.
        listener.reset();
        os::DestroyWindowHandle(window);
        mouse.Reset();
    }

    // No reader threads, so a report is handled when the test asks for it. A rename function
    // replaces the interface names, from which the pairing keys are taken.
    static ReceiverListener::Options ByHand(
        std::function<std::string(std::string)> rename = nullptr) {
        ReceiverListener::Options o;
        o.readers = false;
        o.interfaceName = std::move(rename);
        return o;
    }
    // The reference returned is valid until the next Open() or the end of the test.
    ReceiverListener& Open(ListenerConfig config, ReceiverListener::Options options = ByHand()) {
        // The old listener must be gone before the new one is built. Assigning over it would have
        // both alive for a moment, sharing one route handle and one window.
        listener.reset();
        ReceiverListener::Sink sink{
            [this](Route r, bool up) { links.emplace_back(r, up); },
            [this](std::span<const std::uint8_t> r) { reports.emplace_back(r.begin(), r.end()); },
            [this] { ++paired; }};
        listener = std::make_unique<ReceiverListener>(config, handle, window, queue,
                                                      std::move(sink), stopping, options);
        listener->OpenListener();
        return *listener;
    }

    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    // The order of these members matters: the queue refers to the clock and the loop to both. The
    // handle and the stop flag are declared before the listener that uses them, so they outlive
    // it.
    os::VirtualClock clock;
    os::MessageQueue queue{clock};
    os::ManualLoop loop{queue, clock};
    MainWindow main;
    os::WindowHandle window = 0;
    device::RouteHandle handle;
    std::atomic<bool> stopping{false};
    std::unique_ptr<ReceiverListener> listener;
    std::vector<std::pair<Route, bool>> links;
    std::vector<Bytes> reports;
    int paired = 0;
};

// Only '&' separates, so "HID#VID_1D57" is one field and the first name splits into five, the last
// being HIDRAW5. With fewer than five fields the key is empty, and a separator at the very end
// adds none.
TEST(InstanceKey, IsTheFifthAmpersandField) {
    const std::pair<const char*, const char*> cases[] = {
        {"HID#VID_1D57&PID_FA60&MI_01&HIDRAW&HIDRAW5&0000", "HIDRAW5"},
        {"a&&b&&&c&d&e&f", "e"},  // runs of '&' are one separator
        {"&a&b&c&d&e", "e"},      // so is a leading one
        {"a&b&c&d&e", "e"},
        {"a&b&c&d", ""},
        {"a&b&c&d&", ""},
        {"", ""},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(device::InstanceKey(name), key) << name;
}

TEST_F(ListenerTest, OpensTheCommandAndStatusInterfacesOfItsReceiver) {
    struct Case {
        ListenerConfig config;
        std::size_t commands, statuses;
    };
    // The 4K receiver's interfaces share a usage: its first interface's command collection is
    // its second interface's status collection, so each 4K listener opens one interface of the
    // other as well, which pairs with nothing.
    const Case cases[] = {
        {device::WirelessListenerConfig(), 1, 1},
        {device::Wireless4kListenerAConfig(), 2, 1},
        {device::Wireless4kListenerBConfig(), 1, 2},
    };
    // All three are plugged in, so each listener has to pick its own receiver's interfaces out of
    // the others'.
    mouse.Plug(emu::Transport::kCable);
    mouse.Plug(emu::Transport::kReceiver);
    mouse.Plug(emu::Transport::kReceiver4k);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.name);
        ReceiverListener& l = Open(c.config);
        EXPECT_EQ(l.CommandCount(), c.commands);
        EXPECT_EQ(l.StatusCount(), c.statuses);
        // At least one command interface must share the key of the first status interface. The 4K
        // A listener has two, and it is enough that one fits.
        bool pairable = false;
        for (std::size_t i = 0; i < l.CommandCount(); ++i)
            pairable = pairable || l.CommandSlot(i).instanceKey == l.StatusSlot(0).instanceKey;
        EXPECT_TRUE(pairable);
        // Two empty keys would also compare as equal, so the match above means something only with
        // a key present.
        EXPECT_FALSE(l.StatusSlot(0).instanceKey.empty());
    }
    mouse.Unplug(emu::Transport::kReceiver);
    // The 4K receiver and the cable are still there, and must not be taken for the missing one.
    EXPECT_EQ(Open(device::WirelessListenerConfig()).StatusCount(), 0u);
}

// The first report of a slot settles whether it is accepted. After an untagged one, even a linked
// battery report is dropped, until OpenListener() starts afresh.
TEST_F(ListenerTest, TheFirstReportOfASlotDecidesUntilTheNextOpening) {
    struct Case {
        const char* what;
        Bytes first;
        bool accepted;
        std::size_t forwarded;  // of `first` and one linked battery report after it
    };
    const Case cases[] = {
        {"linked", kLinkedBattery, true, 2},
        {"untagged", Report(3, 0x00, 0x10, 0x20), false, 0},
        // Pairing looks at the tag alone; the report itself goes nowhere.
        {"linked, other id", Report(4, 0x67, 0x40, 1, 80), true, 1},
    };
    mouse.Plug(emu::Transport::kReceiver);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        links.clear();
        // The route handle belongs to the fixture and may still be open from the case before,
        // which would spoil the IsOpen() check.
        handle.Reset();
        ReceiverListener& l = Open(device::WirelessListenerConfig());
        l.OnStatusReport(0, c.first);
        l.OnStatusReport(0, kLinkedBattery);
        EXPECT_EQ(l.Accepted(0), c.accepted);
        EXPECT_EQ(reports.size(), c.forwarded);
        EXPECT_EQ(handle.IsOpen(), c.accepted);
        // The watchdog starts with acceptance, so a refused slot leaves no timer behind.
        EXPECT_EQ(queue.HasTimer(window, device::kTimerReceiverWatchdog), c.accepted);
        if (c.accepted) {
            // What is published for sending is the command interface's handle. The status
            // interface's handle is kept beside it in the device slot.
            EXPECT_EQ(handle.Get(), l.CommandSlot(0).handle);
            EXPECT_EQ(l.DeviceSlot().statusHandle, l.StatusSlot(0).handle);
            ASSERT_FALSE(links.empty());
            EXPECT_EQ(links.back(), std::make_pair(Route::kReceiver, true));
        }
        // Opening again throws the decision away.
        l.OpenListener();
        l.OnStatusReport(0, kLinkedBattery);
        EXPECT_TRUE(l.Accepted(0));
        // The queue and window are shared by the cases, so a timer left running could be taken for
        // the next one's.
        queue.KillTimer(window, device::kTimerReceiverWatchdog);
    }
}

TEST_F(ListenerTest, OnlyReportId3GoesOnOnceAccepted) {
    mouse.Plug(emu::Transport::kReceiver);
    ReceiverListener& l = Open(device::WirelessListenerConfig());
    l.OnStatusReport(0, kLinkedBattery);
    ASSERT_EQ(reports.size(), 1u);
    // The accepting report started the watchdog. Stopping it here lets HasTimer() tell whether a
    // later report started it again, and clearing links does the same for link changes.
    queue.KillTimer(window, device::kTimerReceiverWatchdog);
    links.clear();
    for (std::uint8_t id : {0x00, 0x01, 0x02, 0x04, 0x80, 0xFF}) {
        // Tag, type and values are those of a linked battery report, so the id is the one thing
        // that can hold it back.
        l.OnStatusReport(0, Report(id, 0x67, 0x40, 1, 80));
        EXPECT_EQ(reports.size(), 1u) << int(id);
    }
    EXPECT_TRUE(links.empty());
    EXPECT_FALSE(queue.HasTimer(window, device::kTimerReceiverWatchdog));
    // An untagged report of ID 3 goes on, without feeding the watchdog.
    l.OnStatusReport(0, Report(3, 0x00, 0x10, 0x20));
    // Forwarding depends on the id and the watchdog on the tag, so this report counts as the
    // second although no timer runs.
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_FALSE(queue.HasTimer(window, device::kTimerReceiverWatchdog));
}

// Pairing searches the commands by key and takes the first match. With equal keys, both status
// interfaces end up at command 0 and are still accepted.
TEST_F(ListenerTest, InterfacesOfOneKeyPairWithTheFirstCommandOfThatKey) {
    struct Case {
        const char* what;
        std::function<std::string(std::string)> rename;
    };
    // Two receivers whose interfaces are named alike: one key for all, or names too short to
    // have a key, which all count as the same empty key.
    const Case cases[] = {
        {"shared key", [](std::string) { return "HID#VID_1D57&PID_FA60&MI_01&X&SHARED&0"; }},
        {"short names", [](std::string) { return "HID#VID_1D57&PID_FA60&MI_01"; }},
    };
    mouse.Plug(emu::Transport::kReceiver, 0);
    mouse.Plug(emu::Transport::kReceiver, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        // The first name has "SHARED" as its fifth field. The second has three fields and so an
        // empty key.
        ReceiverListener& l = Open(device::WirelessListenerConfig(), ByHand(c.rename));
        ASSERT_EQ(l.StatusCount(), 2u);
        l.OnStatusReport(0, kLinkedBattery);
        l.OnStatusReport(1, kLinkedBattery);
        EXPECT_TRUE(l.Accepted(0));
        EXPECT_TRUE(l.Accepted(1));
        EXPECT_EQ(reports.size(), 2u);
        // Each pairing stores its status handle with the first command of the key.
        EXPECT_EQ(l.CommandSlot(0).statusHandle, l.StatusSlot(1).handle);
        // The second pairing replaced the first one's status handle in command 0, and command 1
        // was never chosen.
        EXPECT_EQ(l.CommandSlot(1).statusHandle, nullptr);
        queue.KillTimer(window, device::kTimerReceiverWatchdog);
    }
}

// With distinct keys, a status interface leads to the command interface of the same receiver. The
// paths show this, since two receivers of one kind differ in little else.
TEST_F(ListenerTest, TwoReceiversOfOneKindPairEachWithItsOwn) {
    for (ListenerConfig config :
         {device::WirelessListenerConfig(), device::Wireless4kListenerBConfig()}) {
        SCOPED_TRACE(config.name);
        // Unplugs the receivers of the round before, so that the slots belong to one kind.
        mouse.Reset();
        emu::Transport kind = config.route == Route::kReceiver ? emu::Transport::kReceiver
                                                               : emu::Transport::kReceiver4k;
        mouse.Plug(kind, 0);
        mouse.Plug(kind, 1);
        ReceiverListener& l = Open(config);
        // At least two, because the 4K B listener also opens status interfaces that pair with
        // nothing.
        ASSERT_GE(l.StatusCount(), 2u);
        l.OnStatusReport(0, kLinkedBattery);
        ASSERT_TRUE(l.Accepted(0));
        EXPECT_EQ(l.DeviceSlot().path, l.StatusSlot(0).path);
        EXPECT_EQ(l.DeviceSlot().name, l.StatusSlot(0).name);
        // Where a second status slot is served, its report moves the device slot over to the other
        // receiver.
        if (config.servedStatusSlots > 1) {
            l.OnStatusReport(1, kLinkedBattery);
            EXPECT_EQ(l.DeviceSlot().path, l.StatusSlot(1).path);
            // Without this, the comparison before would also hold if both slots had opened the
            // same receiver.
            EXPECT_NE(l.StatusSlot(0).path, l.StatusSlot(1).path);
        }
        queue.KillTimers(window);
    }
}

// A poll reads on the calling thread and posts the report to the queue. The sink sees it when the
// loop runs, as it would with real reader threads.
TEST_F(ListenerTest, APollHandsWhatItReadsToTheUiThread) {
    mouse.Plug(emu::Transport::kReceiver);
    ReceiverListener& l = Open(device::WirelessListenerConfig());
    l.ReadStatusReport(0);  // nothing to read
    // An empty read posts no message at all, so the loop has nothing to handle.
    EXPECT_EQ(loop.RunUntilIdle(), 0u);
    mouse.SetBattery(80, false);
    l.ReadStatusReport(0);
    EXPECT_TRUE(reports.empty());  // not on the reading thread
    loop.RunUntilIdle();
    ASSERT_EQ(reports.size(), 1u);
    // The first five bytes hold what the listener and the hub go by here, and the rest is left
    // unchecked.
    EXPECT_EQ(Bytes(reports[0].begin(), reports[0].begin() + 5), Bytes({3, 0x67, 0x40, 1, 80}));
    // A slot that no reader serves, and one past the table, read nothing.
    l.ReadStatusReport(1);
    l.ReadStatusReport(99);
    EXPECT_EQ(loop.RunUntilIdle(), 0u);
}

TEST_F(ListenerTest, ARemovalEmptiesTheSlotsOfThatInterfaceOnly) {
    struct Case {
        const char* what;
        ListenerConfig config;
        emu::Transport kind;
        // Made from the open listener, as the interface's name is not known before that.
        std::function<std::string(const ReceiverListener&)> removed;
        bool emptied;
    };
    // Returns a copy of the name, which stays valid when the removal empties the slot.
    auto own = [](const ReceiverListener& l) { return l.StatusSlot(0).name; };
    auto ownLower = [](const ReceiverListener& l) {
        std::string s = l.StatusSlot(0).name;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values.
        for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    auto otherNode = [](const ReceiverListener&) {
        return std::string("HID#VID_1D57&PID_FA60&MI_01&HIDRAW&HIDRAW9&0000");
    };
    auto otherKind = [](const ReceiverListener& l) {
        std::string s = l.StatusSlot(0).name;
        // Fits 2.4G names only: without "FA60" in the name, find() gives npos and replace()
        // throws.
        return s.replace(s.find("FA60"), 4, "FA65");
    };
    const Case cases[] = {
        {"2.4G, its own", device::WirelessListenerConfig(), emu::Transport::kReceiver, own, true},
        {"2.4G, any case", device::WirelessListenerConfig(), emu::Transport::kReceiver, ownLower,
         true},
        {"2.4G, another node", device::WirelessListenerConfig(), emu::Transport::kReceiver,
         otherNode, false},
        {"2.4G, another product", device::WirelessListenerConfig(), emu::Transport::kReceiver,
         otherKind, false},
        {"4K A, its own", device::Wireless4kListenerAConfig(), emu::Transport::kReceiver4k, own,
         true},
        // Its link ends through its watchdog.
        {"4K B, its own", device::Wireless4kListenerBConfig(), emu::Transport::kReceiver4k, own,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mouse.Reset();
        mouse.Plug(c.kind);
        links.clear();
        reports.clear();
        ReceiverListener& l = Open(c.config);
        // The slot must be accepted first, otherwise there would be no link and no published
        // handle for the removal to end.
        l.OnStatusReport(0, kLinkedBattery);
        ASSERT_TRUE(handle.IsOpen());
        const std::string name = c.removed(l);
        // Drops the link-up of the pairing, so that what is counted below comes from the removal
        // alone.
        links.clear();
        l.OnDeviceRemoved(name);
        EXPECT_EQ(l.StatusSlot(0).handle == nullptr, c.emptied);
        EXPECT_EQ(l.DeviceSlot().handle == nullptr, c.emptied);
        EXPECT_EQ(handle.IsOpen(), !c.emptied);
        if (c.emptied) {
            // Exactly one link-down, for the listener's own route, although several slots are
            // emptied.
            ASSERT_EQ(links.size(), 1u);
            EXPECT_EQ(links[0], std::make_pair(c.config.route, false));
            // Command slots wait for the next opening.
            EXPECT_NE(l.CommandSlot(0).handle, nullptr);
        } else {
            EXPECT_TRUE(links.empty());
        }
        // A report read before the removal but handled after it goes nowhere.
        l.OnStatusReport(0, kLinkedBattery);
        // The first report is the one that paired the slot. The second arrives only if the slot
        // survived the removal.
        EXPECT_EQ(reports.size(), c.emptied ? 1u : 2u);
        queue.KillTimers(window);
    }
}

// The hub with its three listeners, its link state and its watchdogs on the main window.
struct View : device::SilentHubView {
    void ShowBatteryPercent(int p) override { battery = p; }
    void SelectDpiStage(int s) override { stage = s; }
    // Both start at -1, which is no battery level or stage, so a value that was never shown can't
    // pass for a real one.
    int battery = -1, stage = -1;
};

// The whole hub without its worker and reader threads. Polls are made by PollAll() and time passes
// only when a test advances the clock, so a watchdog can be checked to the millisecond.
class HubListenerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mouse.Reset();
        window = os::CreateWindowHandle(&main, queue);
        device::DeviceHub::Options o;
        o.dataFolder = folder.Path();
        o.driverFolder = folder.Path() + "no-driver/";
        // The hub and the message queue must run on the same virtual clock, or timers and time
        // stamps would drift apart.
        o.clock = &clock;
        o.worker = false;
        o.receiverReaders = false;
        hub = std::make_unique<device::DeviceHub>(o);
        // Hands the window's timers to the hub. Without it the watchdogs would expire unnoticed
        // and no link would time out.
        main.timer = [this](std::uintptr_t id) { hub->OnTimer(id); };
        hub->Initialise(window, view, &queue);
        hub->LoadStores(u"Profile");
        ASSERT_TRUE(device::InitHidapi());
    }
    void TearDown() override {
        // The timer function still refers to the hub after this, so the loop must not run again
        // before the window is gone.
        hub.reset();
        os::DestroyWindowHandle(window);
        mouse.Reset();
    }
    // One poll of every listener's first status slot, and the UI thread's work after it.
    void PollAll() {
        for (auto which :
             {device::DeviceHub::Listener::kWireless, device::DeviceHub::Listener::kWireless4kA,
              device::DeviceHub::Listener::kWireless4kB})
            hub->ListenerOf(which)->ReadStatusReport(0);
        // Handles the posted reports, after which link flags and view are up to date for the
        // checks.
        loop.RunUntilIdle();
    }

    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    testing_support::TempFolder folder;
    os::VirtualClock clock;
    os::MessageQueue queue{clock};
    os::ManualLoop loop{queue, clock};
    MainWindow main;
    os::WindowHandle window = 0;
    View view;
    std::unique_ptr<device::DeviceHub> hub;
};

// The removal notice ends the 2.4G link and the 4K A link at once. The 4K B link ignores it and
// ends when its watchdog runs out for want of reports.
TEST_F(HubListenerTest, UnpluggingAReceiverDropsItsLinks) {
    struct Case {
        emu::Transport kind;
        device::Route atOnce;
        std::optional<device::Route> byWatchdog;
    };
    const Case cases[] = {
        {emu::Transport::kReceiver, device::Route::kReceiver, std::nullopt},
        {emu::Transport::kReceiver4k, device::Route::kReceiver4kA, device::Route::kReceiver4kB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        mouse.Plug(c.kind);
        // Both kinds are opened in each case, so the listeners of the absent receiver are shown to
        // stay down.
        hub->OpenReceiverListener();
        hub->OpenReceiver4kListeners();
        mouse.SetBattery(80, false);
        PollAll();
        // A reference, so the checks below see the flags as they change.
        device::LinkFlags& flags = hub->Links();
        ASSERT_EQ(flags[c.atOnce], 1);
        EXPECT_EQ(view.battery, 80);
        if (c.byWatchdog) {
            ASSERT_EQ(flags[*c.byWatchdog], 1);
        }

        const device::ReceiverListener* l = hub->ListenerOf(
            c.kind == emu::Transport::kReceiver ? device::DeviceHub::Listener::kWireless
                                                : device::DeviceHub::Listener::kWireless4kA);
        // Copied before the removal, which empties the slot the name comes from.
        const std::string name = l->StatusSlot(0).name;
        mouse.Unplug(c.kind);
        hub->OnReceiverRemoved(name);
        EXPECT_EQ(flags[c.atOnce], 0);
        if (c.byWatchdog) {
            // No time has passed since the last report, so the full period is still ahead: one
            // millisecond short of it the link is up, and at the period itself it is down.
            loop.AdvanceMs(device::kWatchdogMs - 1);
            EXPECT_EQ(flags[*c.byWatchdog], 1);
            loop.AdvanceMs(1);
            EXPECT_EQ(flags[*c.byWatchdog], 0);
        }
        EXPECT_FALSE(flags.AnyRouteUp());
        // Lets a further period pass, so that no watchdog of this case reaches into the next.
        loop.AdvanceMs(device::kWatchdogMs);
    }
}

TEST_F(HubListenerTest, EachReceiverKeepsItsLinkThroughItsReports) {
    mouse.Plug(emu::Transport::kReceiver);
    mouse.Plug(emu::Transport::kReceiver4k);
    hub->OpenReceiverListener();
    hub->OpenReceiver4kListeners();
    // A linked report every five seconds keeps all three links for a minute.
    for (int i = 0; i < 12; ++i) {
        // One change of battery gives all three listeners a report to read, so a single poll of
        // each feeds its watchdog.
        mouse.SetBattery(70, false);
        PollAll();
        loop.AdvanceMs(5000);
        // Checked five seconds after the last report, just before the next one, where a watchdog
        // that was not restarted would have ended its link. Twelve rounds of 5000 ms make the
        // minute.
        ASSERT_EQ(hub->Links().wirelessLink, 1) << i;
        ASSERT_EQ(hub->Links().wireless4kLinkA, 1) << i;
        ASSERT_EQ(hub->Links().wireless4kLinkB, 1) << i;
    }
    // The DPI button reaches the page by every receiver, each in its own form.
    mouse.PressDpiButton();
    PollAll();
    // The emulated mouse knows the right stage. The page and the current profile must both have
    // followed it.
    const int stage = mouse.State().currentStage;
    EXPECT_EQ(view.stage, stage);
    EXPECT_EQ(hub->State().current->dpiStage, stage);
    // Six seconds of silence end them.
    loop.AdvanceMs(device::kWatchdogMs);
    EXPECT_FALSE(hub->Links().AnyRouteUp());
}

}  // namespace
