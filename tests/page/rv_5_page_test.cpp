// SPDX-License-Identifier: MIT
#include "tests/page/page_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "device/link_messages.h"
#include "emu/emulated_mouse.h"
#include "model/profile_store.h"
#include "os/clock.h"
#include "os/text.h"
#include "tests/os/temp_folder.h"
#include "ui/check_box_ui.h"
#include "ui/list_ui.h"
#include "ui/manual_event_loop.h"
#include "ui/option_ui.h"
#include "ui/resource_manager.h"
#include "ui/window_impl_base.h"

namespace {

using testing_support::PageTest;

// The folder holds no store, so the start has to make a profile, save it, show it and make it
// current.
TEST_F(PageTest, FirstStartMakesOneProfileAndSelectsIt) {
    page::CRV_5_Page& p = Started();
    ASSERT_EQ(p.Hub().Profiles().size(), 1u);
    EXPECT_EQ(os::Utf16ToUtf8(p.Hub().Profiles()[0]->Name()), "Profile 1");
    EXPECT_EQ(std::filesystem::file_size(DataFolder() + "rv_5/pro.data"),
              model::kStoreHeaderSize + model::kProfileSize);
    auto* list = Find<ui::CListUI>("rv_5_list_profile");
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(list->GetItemAt(0)->GetText(), "Profile 1");
    std::lock_guard lock(p.Hub().State().mutex);
    EXPECT_EQ(p.Hub().State().current, p.Hub().Profiles()[0].get());
    // The two copies are equal, so comparing them would find nothing to write; writeAll is what
    // marks the whole profile as still to be written.
    EXPECT_TRUE(p.Hub().State().deviceCopy == *p.Hub().State().current);
    EXPECT_TRUE(p.Hub().State().writeAll);
}

TEST_F(PageTest, StoredSelectionIsRestoredWithinTheList) {
    struct Case {
        std::int32_t storedIndex;
        int selected;
    };
    // The list has three profiles, so 2 and 0 are taken as stored, while 9 and -1 lie outside it
    // and fall back to the first.
    for (const Case c : {Case{2, 2}, Case{0, 0}, Case{9, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.storedIndex);
        model::ProfileList list;
        for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma"}) {
            auto profile = std::make_unique<model::ProfileSettings>();
            profile->ResetToFactory();
            profile->SetName(name);
            list.push_back(std::move(profile));
        }
        list[2]->lightMode = 5;
        model::StoreHeader header;
        header.currentIndex = c.storedIndex;
        // Saved before Started(), which takes the selection from the header.
        ASSERT_TRUE(model::ProfileStore(DataFolder()).SaveStore(list, header));

        page::CRV_5_Page& p = Started();
        auto* rows = Find<ui::CListUI>("rv_5_list_profile");
        ASSERT_EQ(rows->GetCount(), 3);
        EXPECT_EQ(rows->GetCurSel(), c.selected);
        EXPECT_EQ(rows->GetItemAt(1)->GetText(), "Beta");
        // Held only to the end of the round, so the next start finds the mutex free.
        std::lock_guard lock(p.Hub().State().mutex);
        EXPECT_EQ(p.Hub().State().current,
                  p.Hub().Profiles()[static_cast<std::size_t>(c.selected)].get());
    }
}

TEST_F(PageTest, LightingEffectShowsItsRows) {
    struct Case {
        int mode;
        bool brightness, speed, colour;
    };
    // The order makes rows disappear as well as appear: going from 2 to 3 has to hide the colour
    // again, and going from 3 to 5 swaps speed for brightness. The value -1 belongs to no effect
    // and shows no row.
    const Case cases[] = {
        {0, false, false, false},  {1, true, false, true},    {2, false, true, true},
        {3, false, true, false},   {5, true, false, false},   {11, false, true, false},
        {12, false, false, false}, {-1, false, false, false},
    };
    Started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetLightMode(c.mode);
        // Setting the mode changes the state only; the rows follow when they are updated.
        page_->UpdateLightSections();
        EXPECT_EQ(Find("rv_5_ver_brightness")->IsVisible(), c.brightness);
        EXPECT_EQ(Find("rv_5_ver_breathspeed")->IsVisible(), c.speed);
        EXPECT_EQ(Find("rv_5_hor_light_color")->IsVisible(), c.colour);
    }
}

TEST_F(PageTest, IndicatorsAndRouteControlsFollowTheLinks) {
    page::CRV_5_Page& p = Started();
    const std::pair<device::Indicator, const char*> indicators[] = {
        {device::Indicator::kWired, "rv_5_wired"},
        {device::Indicator::kWireless, "rv_5_wireless"},
        {device::Indicator::kWireless4k, "rv_5_wireless_4k"},
        {device::Indicator::kBluetooth, "rv_5_BLE"},
    };
    for (const auto& [which, name] : indicators) {
        // Switched on and off again, so an indicator that was already visible by chance does not
        // pass.
        p.ShowIndicator(which, true);
        EXPECT_TRUE(Find(name)->IsVisible()) << name;
        p.ShowIndicator(which, false);
        EXPECT_FALSE(Find(name)->IsVisible()) << name;
    }

    // Only Bluetooth: report rate and debounce cannot be set.
    p.Hub().Links().bleLink = 1;
    p.RefreshRouteControls();
    EXPECT_FALSE(Find("rv_5_check_prate")->IsVisible());
    EXPECT_FALSE(Find("rv_5_check_key_debounce")->IsVisible());
    EXPECT_FALSE(Find("rv_5_hor_key_debounce")->IsVisible());
    // The cable as well: both come back, the report-rate switch unchecked.
    p.Hub().Links().wiredLink = device::kWiredAttached;
    // Checked by hand first, so that finding it unchecked afterwards is the work of the refresh.
    Find<ui::CCheckBoxUI>("rv_5_check_prate")->SetCheck(true);
    p.RefreshRouteControls();
    EXPECT_TRUE(Find("rv_5_check_prate")->IsVisible());
    EXPECT_FALSE(Find<ui::CCheckBoxUI>("rv_5_check_prate")->GetCheck());
    EXPECT_TRUE(Find("rv_5_check_key_debounce")->IsVisible());
    // The rate choices stay hidden even though their switch is back, because the switch is
    // unchecked.
    EXPECT_FALSE(Find("rv_5_ver_prate")->IsVisible());

    p.ShowBatteryPercent(57);
    EXPECT_EQ(Find("rv_5_label_power")->GetText(), "57%");
    p.ShowBatteryCharging();
    EXPECT_EQ(Find("rv_5_label_power")->GetText(), "Charging");
}

TEST_F(PageTest, ApplyButtonsAndTheDebounceTimerRequestOneApply) {
    Started();
    // The start may have sent messages too; only those from here on are counted.
    host_->messages.clear();
    ASSERT_TRUE(Find("rv_5_apply_btn")->Activate());
    // The request comes through the message queue, so it is not there to be counted until the loop
    // has run.
    loop_.RunUntilIdle();
    EXPECT_EQ(std::count(host_->messages.begin(), host_->messages.end(), device::kMsgRequestApply),
              1);
    host_->messages.clear();
    host_->GetPaintManager()->SetTimer(device::kTimerApplyDebounce, 500);
    // 5000 ms has room for ten periods of 500 ms, so a count of one shows that the timer does not
    // go on asking.
    loop_.AdvanceMs(5000);
    EXPECT_EQ(std::count(host_->messages.begin(), host_->messages.end(), device::kMsgRequestApply),
              1);
}

TEST_F(PageTest, CableAtStartIsOpenedAndClosedWithThePage) {
    // Plugged in before the start, so the page has to find the cable itself and is not told of its
    // arrival.
    emu::EmulatedMouse::Instance().Plug(emu::Transport::kCable);
    page::CRV_5_Page& p = Started();
    EXPECT_EQ(p.Hub().Links().wiredLink, device::kWiredAttached);
    EXPECT_EQ(p.Hub().Links().anyLink, 1);
    EXPECT_TRUE(Find("rv_5_wired")->IsVisible());
    EXPECT_EQ(Find("rv_5_label_power")->GetText(), "Charging");
    EXPECT_GT(emu::EmulatedMouse::Instance().OpenHandleCount(), 0u);
    // The window goes before the page, and afterwards no handle to the mouse may be left open.
    host_.reset();
    page_.reset();
    EXPECT_EQ(emu::EmulatedMouse::Instance().OpenHandleCount(), 0u);
}

TEST_F(PageTest, AnApplyRequestGoesThroughTheWorkerToTheMouse) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    mouse.Plug(emu::Transport::kCable);
    page::CRV_5_Page& p = Started();
    ASSERT_NE(p.Hub().WorkerQueue(), 0u);
    {
        std::lock_guard lock(p.Hub().State().mutex);
        p.Hub().State().current->lightColor = 0x00204060;
    }
    // One entry for each round of the loop that handled something. The ring appears and disappears
    // while the worker is busy, so its state has to be sampled on the way.
    std::vector<bool> ringSeen;
    os::PostThreadMessage(p.Hub().WorkerQueue(), device::kMsgWorkerRequest, device::kRequestApply,
                          0);
    // The worker runs on its own thread (its waits on the virtual clock pass at once).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // The worker's messages to the page are handled here, on the test's thread, so without
        // this call the ring would never change.
        if (loop_.RunUntilIdle() > 0) ringSeen.push_back(Find("apply_ring")->IsVisible());
        bool copied = false;
        {
            std::lock_guard lock(p.Hub().State().mutex);
            copied = p.Hub().State().deviceCopy.lightColor == 0x00204060;
        }
        // Three things have to come together: the colour has reached the copy of the device, the
        // ring is gone, and at least one round was sampled. The last keeps the hidden ring from
        // before the apply from ending the wait.
        if (copied && !Find("apply_ring")->IsVisible() && !ringSeen.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loop_.RunUntilIdle();
    EXPECT_NE(std::find(ringSeen.begin(), ringSeen.end(), true), ringSeen.end());
    EXPECT_FALSE(Find("apply_ring")->IsVisible());
    // The stored colour has red in its lowest byte: 0x00204060 is red 0x60, green 0x40, blue 0x20.
    EXPECT_EQ(mouse.State().lightColour, (emu::Rgb{0x60, 0x40, 0x20}));
    model::ProfileList saved;
    model::StoreHeader header;
    ASSERT_TRUE(model::ProfileStore(DataFolder()).ReadStore(saved, header));
    EXPECT_EQ(saved[0]->lightColor, 0x00204060u);
}

// An apply whose writes the cable refuses says so on the page until an apply reaches the
// mouse, and that one writes the edit the first did not.
TEST_F(PageTest, AnApplyThatDidNotReachTheMouseSaysSoUntilOneDoes) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    mouse.Plug(emu::Transport::kCable);
    page::CRV_5_Page& p = Started();
    device::DeviceHub& hub = p.Hub();
    ASSERT_NE(hub.WorkerQueue(), 0u);
    ui::CControlUI* failed = Find("apply_failed");
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->IsVisible());
    // The worker runs on its own thread (its waits on the virtual clock pass at once).
    const auto waitFor = [this](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            loop_.RunUntilIdle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    {
        std::lock_guard lock(hub.State().mutex);
        hub.State().current->lightColor = 0x00204060;
    }
    // The number has to outlast the writes of one apply, or a later one could get through.
    mouse.FailNextWrites(1000);
    hub.RequestWorker(device::kRequestApply);
    ASSERT_TRUE(waitFor([&] { return failed->IsVisible(); }));
    EXPECT_EQ(failed->GetText(), "Not written to the mouse");

    mouse.FailNextWrites(0);
    // Nothing is edited between the two requests, so the colour reaches the mouse only if the
    // failed apply did not count it as written.
    hub.RequestWorker(device::kRequestApply);
    ASSERT_TRUE(waitFor([&] { return !failed->IsVisible(); }));
    EXPECT_EQ(mouse.State().lightColour, (emu::Rgb{0x60, 0x40, 0x20}));
}

// A read-back the mouse did not answer says so, and its tooltip tells how the route waited:
// only Bluetooth gives the answer a time limit. One that answered takes the word away.
TEST_F(PageTest, AnUnansweredReadBackSaysHowItsRouteWaited) {
    page::CRV_5_Page& p = Started();
    ui::CControlUI* failed = Find("readback_failed");
    ASSERT_NE(failed, nullptr);
    const std::pair<device::Route, const char*> cases[] = {
        {device::Route::kCable, "USB cable"},
        {device::Route::kReceiver, "2.4 GHz receiver"},
        {device::Route::kReceiver4kA, "4K receiver"},
        {device::Route::kReceiver4kB, "4K receiver"},
        {device::Route::kBluetooth, "Bluetooth within 5 seconds"},
    };
    for (const auto& [route, says] : cases) {
        // The empty braces leave the outcome with nothing answered.
        p.ShowReadBackOutcome({route, {}});
        EXPECT_TRUE(failed->IsVisible()) << says;
        const std::string tip = failed->GetToolTip();
        EXPECT_NE(tip.find(says), std::string::npos) << tip;
        // Compares two truths, so it fails both when Bluetooth lacks the limit and when another
        // route claims it.
        EXPECT_EQ(tip.find("5 seconds") != std::string::npos, route == device::Route::kBluetooth)
            << tip;
    }
    // One of the three flags set is enough to hide the notice.
    p.ShowReadBackOutcome({device::Route::kCable, {true, false, false}});
    EXPECT_FALSE(failed->IsVisible());
}

// The worker writes pro.data from a copy taken under the state lock, after releasing it: while
// a slow disk holds the write up, the UI thread's handlers take the lock, edit and refresh.
TEST_F(PageTest, AHandlerCompletesWhileTheWorkerIsSavingSlowly) {
    emu::EmulatedMouse::Instance().Plug(emu::Transport::kCable);
    // Two signals in opposite directions: the worker reports through entered that it is inside the
    // write, and waits on release until the test lets it go on.
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Lets the worker go on however the test ends, so that the page can stop it.
    struct Releaser {
        std::promise<void>& promise;
        bool done = false;
        void Now() {
            // A promise can be set only once, and a second set_value() would throw. The flag lets
            // the destructor run after an explicit call.
            if (!done) promise.set_value();
            done = true;
        }
        ~Releaser() { Now(); }
    } releaser{release};
    std::atomic<int> writes{0};
    // Filled on the worker's thread and later, through SaveProfiles(), by the test; writtenMutex
    // guards it.
    std::vector<std::uint32_t> writtenColours;
    std::mutex writtenMutex;
    const std::string folder = DataFolder();
    page::CRV_5_Page& p =
        Started([&, folder](model::ProfileRecords list, const model::StoreHeader& header) {
            // Only the first write is held up. Later ones pass straight through, so the save at
            // the end of the test does not wait for a signal.
            if (writes++ == 0) {
                entered.set_value();
                released.wait();
            }
            {
                std::lock_guard lock(writtenMutex);
                // Read after the wait, when the test has already made its edit. A list that shared
                // its records with the page would show the new colour here.
                writtenColours.push_back(list[0]->lightColor);
            }
            return model::ProfileStore(folder).SaveStore(list, header);
        });
    device::DeviceHub& hub = p.Hub();
    ASSERT_NE(hub.WorkerQueue(), 0u);
    {
        std::lock_guard lock(hub.State().mutex);
        hub.State().current->lightColor = 0x00112233;
    }
    hub.RequestWorker(device::kRequestApply);
    // Once this is ready the worker is known to be in the middle of the write, so the steps below
    // cannot run too early.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    // The worker is inside the write: a handler's edit and the page's refresh do not wait.
    ASSERT_TRUE(hub.State().mutex.try_lock()) << "the save holds the state lock";
    hub.State().current->lightColor = 0x00445566;
    hub.State().mutex.unlock();
    p.RefreshPage();
    // The background is written with red above blue and a full alpha byte: red 0x66, green 0x55
    // and blue 0x44 of 0x00445566 become 0xFF665544.
    EXPECT_EQ(Find("rv_5_btn_light_color")->GetBkColor(), 0xFF665544u);

    releaser.Now();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        loop_.RunUntilIdle();
        bool written = false;
        {
            std::lock_guard lock(writtenMutex);
            written = !writtenColours.empty();
        }
        // Waits for the end of the write and for the ring to go, so the worker's apply is finished
        // on the page too.
        if (written && !Find("apply_ring")->IsVisible()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The slow write kept the copy taken before the edit; the next save takes the edit.
    {
        std::lock_guard lock(writtenMutex);
        ASSERT_EQ(writtenColours.size(), 1u);
        EXPECT_EQ(writtenColours[0], 0x00112233u);
    }
    // Saves once more without an apply, so the file now takes the colour edited during the slow
    // write.
    ASSERT_TRUE(hub.SaveProfiles());
    model::ProfileList saved;
    model::StoreHeader header;
    ASSERT_TRUE(model::ProfileStore(DataFolder()).ReadStore(saved, header));
    EXPECT_EQ(saved[0]->lightColor, 0x00445566u);
}

}  // namespace
