// SPDX-License-Identifier: MIT
// Where and how often the profile store is written while the mouse reports changes and
// requests pile up: never on the UI thread, once for a burst, and bursts of apply requests
// become one apply of the latest profile. The store's writer holds its first write until
// the burst is in, so that what queues behind it is known; the worker's waits are virtual.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "device/settings_reports.h"
#include "model/profile_store.h"
#include "tests/page/page_fixture.h"

namespace {

using testing_support::PageTest;

// A store writer that writes pro.data as the hub would and keeps the thread of each write;
// after Hold, writes on another thread than the one that made it wait until Release (one on
// its own thread would wait for itself).
class HeldWriter {
  public:
    explicit HeldWriter(std::string dataFolder) : store_(std::move(dataFolder)) {}

    device::DeviceHub::ProfileWriter Writer() {
        return [this](model::ProfileRecords records, const model::StoreHeader& header) {
            std::unique_lock lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
            changed_.notify_all();
            if (std::this_thread::get_id() != maker_)
                changed_.wait(lock, [this] { return !held_; });
            // What each write found in the records it was given, as it wrote them.
            std::vector<std::pair<std::u16string, model::Colour>> written;
            for (const model::ProfileSettings* p : records)
                written.emplace_back(p->Name(), p->lightColor);
            writes_.push_back(std::move(written));
            return store_.SaveStore(records, header);
        };
    }
    void Hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // Blocks until `n` writes have begun; false when they have not within 20 s.
    bool WaitForWrites(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return threads_.size() >= n; });
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    std::vector<std::vector<std::pair<std::u16string, model::Colour>>> Writes() {
        std::lock_guard lock(mutex_);
        return writes_;
    }

  private:
    model::ProfileStore store_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread::id> threads_;
    std::vector<std::vector<std::pair<std::u16string, model::Colour>>> writes_;
    bool held_ = false;
    const std::thread::id maker_ = std::this_thread::get_id();
};

class SavesTest : public PageTest {
  protected:
    // Runs the UI thread's loop until `done`, the worker running beside it.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            loop_.RunUntilIdle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    model::ProfileSettings Stored() {
        model::ProfileList saved;
        model::StoreHeader header;
        EXPECT_TRUE(model::ProfileStore(DataFolder()).ReadStore(saved, header));
        return saved.empty() ? model::ProfileSettings{}
                             : *saved[header.SelectedIndex(saved.size())];
    }
    // Start reports the mouse took: one for each apply that wrote anything.
    static std::size_t StartReports() {
        std::size_t n = 0;
        for (const emu::HostWrite& w : emu::EmulatedMouse::Instance().Writes())
            if (!w.failed && !w.bytes.empty() && w.bytes[0] == device::kCmdStart) ++n;
        return n;
    }
};

// The DPI display follows the mouse's report at once: the save that the report asks for is
// the worker's, and a burst of reports made while one is written adds one save, not one each.
TEST_F(SavesTest, ADpiPressWritesNothingOnTheUiThreadAndABurstSavesOnce) {
    HeldWriter writer(DataFolder());
    page::CRV_5_Page& p = Started(writer.Writer());
    device::DeviceHub& hub = p.Hub();
    const std::thread::id ui = std::this_thread::get_id();
    loop_.RunUntilIdle();
    host_->messages.clear();
    const std::size_t before = writer.Threads().size();
    writer.Hold();

    constexpr int kPresses = 50;
    for (int i = 0; i < kPresses; ++i) {
        const int stage = i % 4;
        // Tagged DPI event of the 2.4 GHz receiver: stage (L >> 4) - 1.
        hub.OnNotification(device::Route::kReceiver, 0x1000 | device::kStatusTag,
                           static_cast<std::uint16_t>((stage + 1) << 4));
        loop_.RunUntilIdle();
        EXPECT_EQ(
            std::count(host_->messages.begin(), host_->messages.end(), device::kMsgDpiDisplay),
            i + 1);
        // The first press's save holds the worker until the burst is in.
        if (i == 0) {
            ASSERT_TRUE(writer.WaitForWrites(before + 1));
        }
    }
    writer.Release();
    hub.StopWorker();

    const std::vector<std::thread::id> threads = writer.Threads();
    EXPECT_EQ(threads.size(), before + 2);
    for (std::size_t i = before; i < threads.size(); ++i) EXPECT_NE(threads[i], ui);
    EXPECT_EQ(Stored().dpiStage, (kPresses - 1) % 4);
}

// A save writes the profiles other than the current one from the list itself: edits of the
// list while it writes leave what it writes as it was when it began, and the next save has
// them.
TEST_F(SavesTest, EditsOfTheListWhileASaveWritesItReachTheNextSave) {
    HeldWriter writer(DataFolder());
    page::CRV_5_Page& p = Started(writer.Writer());
    device::DeviceHub& hub = p.Hub();
    hub.AddProfile(u"Beta");
    hub.AddProfile(u"Gamma");
    ASSERT_TRUE(hub.SelectProfile(0));
    const device::DeviceHub::ProfileId beta = hub.CurrentProfileId() + 1;
    const device::DeviceHub::ProfileId gamma = beta + 1;
    WaitForSaves();
    const model::Colour before = hub.Profiles()[1]->lightColor;
    const std::u16string first = hub.Profiles()[0]->Name();

    writer.Hold();
    const std::size_t held = writer.Threads().size();
    {
        std::lock_guard lock(hub.State().mutex);
        hub.State().current->lightColor = 0x00111111;
    }
    hub.SaveSoon();
    ASSERT_TRUE(writer.WaitForWrites(held + 1));
    EXPECT_EQ(hub.EditProfile(beta,
                              [](model::ProfileSettings& b) {
                                  b.lightColor = 0x00123456;
                                  return true;
                              }),
              device::DeviceHub::ProfileEdit::kOther);
    EXPECT_EQ(hub.DeleteProfile(gamma), device::DeviceHub::ProfileEdit::kOther);
    ASSERT_TRUE(hub.SelectProfile(1));
    {
        std::lock_guard lock(hub.State().mutex);
        hub.State().current->lightColor = 0x00654321;
    }
    writer.Release();
    WaitForSaves();

    using Written = std::vector<std::pair<std::u16string, model::Colour>>;
    const auto writes = writer.Writes();
    ASSERT_EQ(writes.size(), held + 2);
    EXPECT_EQ(writes[held], (Written{{first, 0x00111111}, {u"Beta", before}, {u"Gamma", before}}));
    EXPECT_EQ(writes[held + 1], (Written{{first, 0x00111111}, {u"Beta", 0x00654321}}));
    EXPECT_EQ(Stored().lightColor, 0x00654321u);
}

// Set requests that come while the worker is busy all ride on one apply, which writes the
// last value: each is answered by that apply and by a save that holds it.
TEST_F(SavesTest, QueuedSetRequestsBecomeOneApplyOfTheLastValue) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    mouse.Plug(emu::Transport::kCable);
    HeldWriter writer(DataFolder());
    page::CRV_5_Page& p = Started(writer.Writer());
    device::DeviceHub& hub = p.Hub();
    ASSERT_TRUE(hub.Links().AnyRouteUp());
    // The apply after the start settles first.
    bool settled = false;
    hub.AfterNextApply([&](bool) { settled = true; });
    hub.RequestWorker(device::kRequestApply);
    ASSERT_TRUE(RunUntil([&] { return settled; }));
    const std::size_t writesBefore = writer.Threads().size();
    const std::size_t startsBefore = StartReports();

    // As the program serves each `set dpi 2 ...`: the change, the waits, the apply request.
    // The first request's save holds the worker until all of them are in.
    writer.Hold();
    constexpr int kRequests = 200;
    int applied = 0, saved = 0;
    for (int step = 1; step <= kRequests; ++step) {
        {
            std::lock_guard lock(hub.State().mutex);
            hub.State().current->dpiX[1] = step;
        }
        hub.AfterNextApply([&](bool reached) { applied += reached ? 1 : 0; });
        hub.SaveSoon([&](bool written) { saved += written ? 1 : 0; });
        hub.RequestWorker(device::kRequestApply);
        if (step == 1) {
            ASSERT_TRUE(writer.WaitForWrites(writesBefore + 1));
        }
    }
    writer.Release();
    ASSERT_TRUE(RunUntil([&] { return applied + saved == 2 * kRequests; }));
    EXPECT_EQ(applied, kRequests);
    EXPECT_EQ(saved, kRequests);
    EXPECT_EQ(StartReports() - startsBefore, 1u);
    // The held save, and the apply's, which holds the last value.
    EXPECT_EQ(writer.Threads().size() - writesBefore, 2u);
    EXPECT_EQ(mouse.State().stageDpi[1], 50 * kRequests);
    EXPECT_EQ(Stored().dpiX[1], kRequests);
}

}  // namespace
