// SPDX-License-Identifier: MIT
// The receivers end to end in the program's main window, against the emulated mouse: the
// listeners' reader threads, the device notices, the worker and the report channel all run,
// and the worker's waits are real, so that an acknowledgement read by a listener arrives while
// the channel waits for it. The main window's own timers stay on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "device/link_messages.h"
#include "tests/app/app_fixture.h"
#include "ui/combo_ui.h"
#include "ui/label_ui.h"
#include "ui/option_ui.h"
#include "ui/tab_layout_ui.h"

namespace {

using emu::Transport;
using Bytes = std::vector<std::uint8_t>;

class ReceiverEndToEnd : public app_test::AppFixture {
  protected:
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();

    app::CMainWnd& StartWith(const std::vector<std::pair<Transport, int>>& plugged) {
        for (const auto& [kind, unit] : plugged) mouse.Plug(kind, unit);
        app::CMainWnd::Options o = Options();
        o.device.worker = true;
        o.device.clock = nullptr;
        o.deviceNotices = true;
        return Start(std::move(o));
    }
    bool Busy() const { return Find("apply_ring")->IsVisible() || Find("query_ring")->IsVisible(); }
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            loop_->RunUntilIdle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The mouse reports its battery, the link comes up, and the read-back that follows (three
    // queries) ends, so that it cannot undo an edit made after it.
    bool Linked(const std::function<bool()>& up) {
        mouse.SetBattery(80, false);
        auto queries = [this] {
            int n = 0;
            for (const emu::HostWrite& w : mouse.Writes()) {
                const Bytes& b = w.bytes;
                n += (!b.empty() && b[0] == 0xA0) || (b.size() > 2 && b[0] == 0x04 && b[2] == 0xA0);
            }
            return n;
        };
        return WaitFor([&] { return up() && window_->Hub().AnyLink(); }) &&
               WaitFor([&] { return queries() >= 3 && !Busy(); });
    }
    // Changes the lighting effect on the page and waits for the apply to end; the feature
    // reports the receivers received meanwhile, by command byte.
    std::map<int, int> ApplyLighting() {
        mouse.ClearWrites();
        EXPECT_TRUE(Find<ui::CComboUI>("rv_5_combo_light")->SelectItem(1));
        loop_->AdvanceMs(200);
        EXPECT_TRUE(WaitFor([&] { return mouse.State().lightMode == 1 && !Busy(); }));
        std::map<int, int> sent;
        for (const emu::HostWrite& w : mouse.Writes()) {
            EXPECT_EQ(w.unit, 0) << "a report reached the receiver the mouse is not linked to";
            if (w.feature && !w.bytes.empty()) ++sent[w.bytes[0]];
        }
        return sent;
    }
    std::string Dpi() const {
        app::CDPIMsg* d = window_->DpiDisplay();
        if (d == nullptr) return "";
        auto* label = d->GetPaintManager()->FindControl<ui::CLabelUI>("dpi_label");
        return label != nullptr ? label->GetText() : "";
    }
};

TEST_F(ReceiverEndToEnd, TheReceiverAloneLinksAppliesAndShowsTheDpi) {
    app::CMainWnd& wnd = StartWith({{Transport::kReceiver, 0}});
    device::LinkFlags& links = wnd.Hub().Links();
    ASSERT_TRUE(Linked([&] { return links.wirelessLink == 1; }));
    EXPECT_TRUE(Find("rv_5_wireless")->IsVisible());
    EXPECT_EQ(Find("rv_5_label_power")->GetText(), "80%");
    EXPECT_EQ(Find<ui::CTabLayoutUI>("device_tab_switch")->GetCurSel(), app::kDeviceTab);
    EXPECT_TRUE(Find<ui::COptionUI>("option_device_5")->IsVisible());

    // Acknowledged at once: one send of each report.
    const std::map<int, int> sent = ApplyLighting();
    ASSERT_FALSE(sent.empty());
    for (const auto& [command, count] : sent) EXPECT_EQ(count, 1) << std::hex << command;
    EXPECT_EQ(sent.count(0x05), 1u);

    // The DPI button until the mouse is back on its second stage.
    for (int i = 0; i < 8 && (i == 0 || mouse.State().currentStage != 1); ++i)
        mouse.PressDpiButton();
    ASSERT_EQ(mouse.State().currentStage, 1);
    EXPECT_TRUE(WaitFor([&] { return Dpi() == "DPI :1600"; })) << Dpi();
    EXPECT_EQ(wnd.Hub().State().current->dpiStage, 1);

    mouse.Unplug(Transport::kReceiver);
    EXPECT_TRUE(WaitFor([&] { return links.wirelessLink == 0; }, std::chrono::seconds(2)));
    EXPECT_FALSE(Find("rv_5_wireless")->IsVisible());
    EXPECT_EQ(Find<ui::CTabLayoutUI>("device_tab_switch")->GetCurSel(), 0);
}

TEST_F(ReceiverEndToEnd, The4kReceiverAloneLinksReadsBackAndFollowsTheDpiButton) {
    // What the mouse holds differs from the profile the program starts with.
    mouse.ChangeLightMode(4);
    mouse.ChangeReportRate(0x02);
    app::CMainWnd& wnd = StartWith({{Transport::kReceiver4k, 0}});
    device::LinkFlags& links = wnd.Hub().Links();
    traces_.clear();
    ASSERT_TRUE(Linked([&] { return links.wireless4kLinkA == 1 && links.wireless4kLinkB == 1; }));
    EXPECT_TRUE(Find("rv_5_wireless_4k")->IsVisible());
    // The read-back that follows the link answered every block, and the page shows it.
    EXPECT_EQ(CountTraces("ReadBack: unanswered"), 0);
    EXPECT_EQ(wnd.Hub().State().current->lightMode, 4);
    EXPECT_EQ(wnd.Hub().State().current->reportRate, 2);
    EXPECT_EQ(Find("rv_5_label_power")->GetText(), "80%");

    mouse.PressDpiButton();
    const int stage = mouse.State().currentStage;
    const std::string text = "DPI :" + std::to_string(mouse.State().stageDpi[stage]);
    EXPECT_TRUE(WaitFor([&] { return wnd.Hub().State().current->dpiStage == stage; }));
    EXPECT_TRUE(WaitFor([&] { return Dpi() == text; })) << Dpi();

    // The first interface goes with its removal notice, the second with its watchdog.
    mouse.Unplug(Transport::kReceiver4k);
    EXPECT_TRUE(WaitFor([&] { return links.wireless4kLinkA == 0; }, std::chrono::seconds(2)));
    EXPECT_EQ(links.wireless4kLinkB, 1);
    loop_->AdvanceMs(device::kWatchdogMs);
    EXPECT_EQ(links.wireless4kLinkB, 0);
    EXPECT_FALSE(Find("rv_5_wireless_4k")->IsVisible());
    EXPECT_EQ(Find<ui::CTabLayoutUI>("device_tab_switch")->GetCurSel(), 0);
}

TEST_F(ReceiverEndToEnd, TwoReceiversOfOneKindNeverPairAcross) {
    app::CMainWnd& wnd = StartWith({{Transport::kReceiver, 0}, {Transport::kReceiver, 1}});
    device::LinkFlags& links = wnd.Hub().Links();
    ASSERT_TRUE(Linked([&] { return links.wirelessLink == 1; }));
    const std::map<int, int> sent = ApplyLighting();
    for (const auto& [command, count] : sent) EXPECT_EQ(count, 1) << std::hex << command;

    // Pulling the other receiver leaves the mouse's link alone.
    traces_.clear();
    mouse.Unplug(Transport::kReceiver, 1);
    ASSERT_TRUE(WaitFor([&] { return CountTraces("DBT_DEVICEREMOVECOMPLETE") > 0; }));
    EXPECT_EQ(links.wirelessLink, 1);
}

}  // namespace
