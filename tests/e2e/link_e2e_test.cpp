// SPDX-License-Identifier: MIT
// The link state and the worker thread end to end, in real time, against the emulated mouse:
// its DPI button through the driver library's monitor, an apply over the 2.4 GHz receiver
// with the mouse's acknowledgements, and a cable pulled in the middle of an apply.
#include <hidapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "device/apply_worker.h"
#include "device/link_messages.h"
#include "device/link_state.h"
#include "emu/emulated_mouse.h"
#include "model/profile_store.h"
#include "os/message_queue.h"
#include "platform/driver_library.h"
#include "tests/e2e/process_temp_dir.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kMsgStatusReport = os::kMsgUser + 100;  // the test's stand-in listener

// The overrides do nothing because these tests check the device state and the posted messages, not
// the view.
struct View : device::LinkView {
    std::function<void()> save;
    void ShowIndicator(device::Indicator, bool) override {}
    void SetBatteryProgress(int) override {}
    void ShowBatteryPercent(int) override {}
    void ShowBatteryCharging() override {}
    void ClearBatteryLabel() override {}
    void RefreshRouteControls() override {}
    void SelectDpiStage(int) override {}
    void SelectReportRate(int) override {}
    void SelectReportRateHs(int) override {}
    void SelectLightMode(int) override {}
};

struct Host : device::WorkerHost {
    std::function<void()> save;
    // Counts the times a busy indicator goes off, which the tests take as the end of a worker
    // request. It is atomic because the worker thread raises it while the test thread polls it.
    std::atomic<int> finished{0};
    void ShowBusy(device::BusyIndicator, bool shown) override {
        if (!shown) ++finished;
    }
    void RefreshPage() override {}
    void SaveStore() override {
        if (save) save();
    }
};

// The main window as far as the link state needs it: driver-library events, timers and the
// receiver's status reports go to the link state; everything else is recorded.
struct MainWindow : os::MessageTarget {
    device::LinkState* link = nullptr;
    std::vector<os::Message> other;
    os::LResult HandleMessage(std::uint32_t m, os::WParam w, os::LParam l) override {
        if (m == device::kMsgDriverEvent) {
            // Joins the two 16-bit halves of the event word, the high half from w and the low half
            // from l.
            link->OnDriverEvent(static_cast<std::uint32_t>((w << 16) ^ (l & 0xFFFF)));
        } else if (m == device::kMsgDriverAttach) {
            // The attach message carries a flag instead of an event code: 1 is attached, any other
            // value counts as detached.
            link->OnDriverEvent(w == 1 ? device::kEventCableAttached : device::kEventCableDetached);
        } else if (m == os::kMsgTimer) {
            link->OnTimer(w);
        } else if (m == kMsgStatusReport) {
            link->OnNotification(device::Route::kReceiver, static_cast<std::uint16_t>(w >> 16),
                                 static_cast<std::uint16_t>(w & 0xFFFF));
        } else {
            // The first field is stored as 0, so a recorded message does not say which window it
            // was for.
            other.push_back({0, m, w, l});
        }
        return 0;
    }
};

class LinkEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mouse.Reset();
        folder = e2e::ProcessTempDir() + "link-e2e/";
        // Tests run in one process share the temporary folder, so a store left by an earlier one
        // is removed before this one starts.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        store = model::ProfileStore(folder);
        // Has to come before the link state is built, which is handed a pointer to the library's
        // entry points.
        ASSERT_TRUE(library.LoadFrom(VAROK_APP_DIR "/"));
        window = os::CreateWindowHandle(&main, queue);
        auto first = std::make_unique<model::ProfileSettings>();
        first->ResetToFactory();
        first->SetName(u"Profile 1");
        profiles.push_back(std::move(first));
        // Points at the heap object owned by the list, so the pointer stays good even if the list
        // grows and moves its elements.
        state.current = profiles[0].get();
        // The profile and the record of the device start out equal, so there is no difference to
        // send. The tests that need a full apply set writeAll for that reason.
        state.deviceCopy = *state.current;
        // As the program saves: the records copied under the state lock, written without it.
        view.save = host.save = [this] {
            // A deep copy: each record is cloned, so the file is written from data no other thread
            // can change, and the mutex is not held during disk access.
            model::ProfileList copy;
            {
                std::lock_guard lock(state.mutex);
                for (const auto& p : profiles)
                    copy.push_back(std::make_unique<model::ProfileSettings>(*p));
            }
            store.SaveStore(copy, header);
        };
        link = std::make_unique<device::LinkState>(links, state, view, window,
                                                   &library.EntryPoints(), clock, view.save);
        main.link = link.get();
    }
    // The order matters. The worker and the reader stop before the devices they may use are
    // closed, and the library is unloaded only after its own close functions have been called.
    // Their pointers are tested first because SetUp may have failed before the library was loaded.
    void TearDown() override {
        worker.Stop();
        stopReader = true;
        // Only the receiver test starts this thread, and it normally joins it itself. Joining a
        // std::thread that has no running thread throws, hence the test.
        if (reader.joinable()) reader.join();
        if (library.EntryPoints().Close_DevMonitor) library.EntryPoints().Close_DevMonitor();
        if (library.EntryPoints().Close_FeatureDevice) library.EntryPoints().Close_FeatureDevice();
        os::DestroyWindowHandle(window);
        library.Unload();
        mouse.Reset();
    }

    // Dispatches the main window's messages until `done` holds or five seconds have passed.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            queue.DispatchPending();
            std::this_thread::sleep_for(2ms);
        }
        // One more pass handles messages posted just before the condition came true. The condition
        // is then asked again, so it must be one that stays true.
        queue.DispatchPending();
        return done();
    }

    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    std::string folder;
    os::SteadyClock clock;
    os::MessageQueue queue{clock};
    MainWindow main;
    os::WindowHandle window = 0;
    platform::DriverLibrary library;
    device::LinkFlags links;
    device::DeviceState state;
    model::ProfileList profiles;
    model::StoreHeader header;
    model::ProfileStore store{""};  // in `folder`, from SetUp on
    View view;
    Host host;
    std::unique_ptr<device::LinkState> link;
    device::BleWrite ble;
    device::ReportChannel channel{links, library.EntryPoints(), clock, ble};
    // The worker and the channel share the link flags and the state with the link state, so an
    // event dispatched on the test thread is visible to an apply under way.
    device::ApplyWorker worker{state, channel, links, ble, host, 0, clock};
    std::thread reader;
    std::atomic<bool> stopReader{false};
};

TEST_F(LinkEndToEndTest, TheDpiButtonSetsTheStageAndShowsIt) {
    mouse.Plug(emu::Transport::kCable);
    link->Start(false);
    ASSERT_EQ(links.wiredLink, device::kWiredAttached);
    mouse.PressDpiButton();
    auto dpiShown = [this] {
        for (const os::Message& m : main.other) {
            if (m.message == device::kMsgDpiDisplay) return true;
        }
        return false;
    };
    ASSERT_TRUE(RunUntil(dpiShown));
    EXPECT_EQ(state.current->dpiStage, mouse.State().currentStage);
    // The result can be dereferenced unchecked because the wait above succeeded only once such a
    // message was recorded.
    const auto& shown =
        *std::find_if(main.other.begin(), main.other.end(),
                      [](const os::Message& m) { return m.message == device::kMsgDpiDisplay; });
    EXPECT_EQ(shown.wParam, device::kDpiDisplayStep);
    // The message carries the table step of the stage, not the DPI value.
    EXPECT_EQ(shown.lParam, state.current->dpiX[static_cast<std::size_t>(state.current->dpiStage)]);
}

TEST_F(LinkEndToEndTest, AnApplyOverTheReceiverSendsEachReportOnceWhileTheMouseAcknowledges) {
    mouse.Plug(emu::Transport::kReceiver);
    hid_device_info* list = hid_enumerate(emu::kMakerVendorId, emu::kReceiverProductId);
    ASSERT_NE(list, nullptr);
    hid_device* command = hid_open_path(list->path);
    // The same path is opened a second time so that the reader thread has its own handle for input
    // reports while the worker sends commands on the first. The path belongs to the list, so the
    // list is freed only after both opens.
    hid_device* status = hid_open_path(list->path);
    hid_free_enumeration(list);
    ASSERT_TRUE(command && status);
    // Borrowed: the test closes it below.
    links.configHandle.Set(std::shared_ptr<hid_device>(command, [](hid_device*) {}));
    // Set by hand because this test does not call link->Start.
    links.wirelessLink = 1;
    // What the receiver listener does: status reports handed to the UI thread.
    reader = std::thread([this, status] {
        std::uint8_t r[64];
        while (!stopReader) {
            // The 20 ms timeout lets the loop notice the stop flag. A timeout returns 0 and an
            // error -1, so the length check below rejects both.
            const int n = hid_read_timeout(status, r, sizeof r, 20);
            if (n >= 5 && r[0] == 3) {
                // Two little-endian words are packed into one. Bytes 3, 0x34, 0x12, 0x78, 0x56
                // give 0x12345678, which the window splits again into 0x1234 and 0x5678.
                const std::uint32_t word = ((r[2] << 8 | r[1]) << 16) | (r[4] << 8 | r[3]);
                os::PostMessage(window, kMsgStatusReport, word, 0);
            }
        }
    });
    state.current->lightColor = 0x00123456;
    state.writeAll = true;
    mouse.ClearWrites();
    worker.Start();
    os::PostThreadMessage(worker.Queue(), device::kMsgWorkerRequest, 0, 0);
    // The acknowledgements reach the link state only while this dispatches messages, so the wait
    // is part of what lets the apply proceed.
    ASSERT_TRUE(RunUntil([this] { return host.finished == 1; }));
    stopReader = true;
    // The reader has to be finished before its handle is closed, or it could read from a closed
    // device.
    reader.join();
    hid_close(status);
    hid_close(command);

    std::vector<int> sent;
    for (const emu::HostWrite& w : mouse.Writes()) {
        if (w.feature) sent.push_back(w.bytes[0]);
    }
    // Each command appears once, so nothing was repeated. The report rate, 0x06, is included, and
    // 0x09 is absent because no button has a macro.
    EXPECT_EQ(sent, (std::vector<int>{0x0C, 0x04, 0x05, 0x06, 0x08}));
    EXPECT_EQ(mouse.State().lightColour, (emu::Rgb{0x56, 0x34, 0x12}));
}

TEST_F(LinkEndToEndTest, PullingTheCableDuringAnApplyLosesNothing) {
    mouse.Plug(emu::Transport::kCable);
    link->Start(false);
    // Saved before the macros are set, so the comparison after the reload holds only if the store
    // was saved again later.
    ASSERT_TRUE(store.SaveStore(profiles, header));
    for (std::size_t k : {1u, 2u}) {  // two macro buttons: a long apply
        model::ButtonSlot& s = state.current->buttons[k];
        s.function = model::kFunctionMacro;
        s.macroActionCount = 120;
        for (std::size_t i = 0; i < 120; ++i)
            s.macroActions[i] = {0, 4, static_cast<std::uint8_t>(1 + i % 2), 0, 9, {}, 0, 0};
    }
    state.writeAll = true;
    worker.Start();
    os::PostThreadMessage(worker.Queue(), device::kMsgWorkerRequest, 0, 0);
    // Real time passes here so that the worker is already sending when the cable goes.
    std::this_thread::sleep_for(700ms);
    mouse.Unplug(emu::Transport::kCable);
    // The detach event has to travel from the driver library through the window to the link state,
    // so it is waited for separately from the end of the apply.
    ASSERT_TRUE(RunUntil([this] { return links.wiredLink == device::kWiredDetached; }));
    ASSERT_TRUE(RunUntil([this] { return host.finished == 1; }));

    model::ProfileList reloaded;
    model::StoreHeader reloadedHeader;
    ASSERT_TRUE(store.ReadStore(reloaded, reloadedHeader));
    ASSERT_EQ(reloaded.size(), 1u);
    EXPECT_EQ(*reloaded[0], *state.current);
    // After the interrupted apply the device record is expected to equal the profile, just as the
    // store does.
    EXPECT_EQ(state.deviceCopy, *state.current);
}

}  // namespace
