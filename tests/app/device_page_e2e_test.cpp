// The device page end to end: what a user does on the page's controls reaches the emulated
// mouse through the main window, the worker thread, the report channel and the driver
// library. The worker runs on its own thread; its waits pass on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "device/link_messages.h"
#include "tests/app/app_fixture.h"
#include "ui/combo_ui.h"
#include "ui/edit_ui.h"
#include "ui/slider_ui.h"

namespace {

class DevicePageEndToEnd : public app_test::AppFixture {
  protected:
    app::CMainWnd& StartWithWorker() {
        emu::EmulatedMouse::Instance().Plug(emu::Transport::kCable);
        app::CMainWnd::Options o = Options();
        o.device.worker = true;
        app::CMainWnd& wnd = Start(std::move(o));
        // The start-up read-back over the cable (three queries) loads the page from the
        // mouse; the user's edits come after it.
        EXPECT_TRUE(WaitFor([&] {
            if (emu::EmulatedMouse::Instance().Writes().size() < 3) return false;
            loop_->RunUntilIdle();
            return !Busy();
        }));
        return wnd;
    }
    bool Busy() const { return Find("apply_ring")->IsVisible() || Find("query_ring")->IsVisible(); }
    // Runs the UI queue in real time until `done`, for at most `limit`.
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            loop_->RunUntilIdle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Lighting reports the mouse received since the last ClearWrites.
    static int LightingReports() {
        int n = 0;
        for (const emu::HostWrite& w : emu::EmulatedMouse::Instance().Writes())
            n += !w.failed && w.bytes.size() > 1 && w.bytes[0] == 0x05;
        return n;
    }
};

TEST_F(DevicePageEndToEnd, ATypedDpiReachesTheMouseWithApply) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    StartWithWorker();
    auto* edit = Find<ui::CEditUI>("rv_5_edit_dpi_4");
    edit->SetFocus();
    edit->SetSelAll();
    edit->UserTypeText("5000");
    edit->UserReturn();
    ASSERT_TRUE(Find("rv_5_apply_btn")->Activate());
    ASSERT_TRUE(WaitFor([&] { return mouse.State().stageDpi[3] == 5000 && !Busy(); }))
        << mouse.State().stageDpi[3];
    EXPECT_EQ(Find<ui::CSliderUI>("rv_5_slider_dpi_4")->GetValue(), 100);
}

TEST_F(DevicePageEndToEnd, ARunOfBrightnessMovesIsOneApply) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    StartWithWorker();
    // An effect that shows the brightness, applied after its own short pause (the first apply
    // after the start writes every section).
    ASSERT_TRUE(Find<ui::CComboUI>("rv_5_combo_light")->SelectItem(1));
    loop_->AdvanceMs(200);
    ASSERT_TRUE(WaitFor([&] { return LightingReports() > 0 && !Busy(); }));
    EXPECT_EQ(mouse.State().lightMode, 1);
    mouse.ClearWrites();

    auto* slider = Find<ui::CSliderUI>("rv_5_slider_brightness");
    slider->UserSetValue(3);
    loop_->AdvanceMs(200);
    slider->UserSetValue(9);
    loop_->AdvanceMs(200);
    slider->UserSetValue(13);
    loop_->AdvanceMs(499);
    EXPECT_EQ(LightingReports(), 0);
    loop_->AdvanceMs(1);
    ASSERT_TRUE(WaitFor([&] { return LightingReports() > 0 && !Busy(); }));
    EXPECT_EQ(mouse.State().lightBrightness, 13);
    loop_->AdvanceMs(2000);
    // Time for a stray second apply to reach the mouse.
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(LightingReports(), 1);
}

}  // namespace

// Without the worker: what the user changed and has not applied stays through a language change,
// and every composed text is written again in the new language.
TEST_F(DevicePageEndToEnd, ALanguageChangeKeepsEditsAndRewritesComposedTexts) {
    emu::EmulatedMouse::Instance().Plug(emu::Transport::kCable);
    Start();
    ASSERT_EQ(Find("rv_5_label_power")->GetText(), "Charging");
    Find<ui::CSliderUI>("rv_5_slider_light_off")->UserSetValue(4);
    auto* edit = Find<ui::CEditUI>("rv_5_edit_dpi_3");
    edit->SetFocus();
    edit->SetSelAll();
    edit->UserTypeText("4321");
    edit->UserReturn();
    ASSERT_TRUE(Find<ui::CComboUI>("rv_5_combo_light")->SelectItem(2));

    ASSERT_TRUE(Find<ui::CComboUI>("combo_lan")->SelectItem(2));
    loop_->RunUntilIdle();
    EXPECT_EQ(Find("rv_5_label_power")->GetText(), "Ładowanie");
    EXPECT_EQ(Find("rv_5_label_light_off")->GetText(), "Wygaszanie po 60 s");
    EXPECT_EQ(Find("rv_5_label_sleep_timer")->GetText(), "Uśpienie po 10 min");
    EXPECT_EQ(Find("rv_5_btn_key_1")->GetText(), "Lewy klik");
    EXPECT_EQ(Find<ui::CEditUI>("rv_5_edit_dpi_3")->GetText(), "4300");
    EXPECT_EQ(Find<ui::CComboUI>("rv_5_combo_light")->GetCurSel(), 2);
    EXPECT_TRUE(Find("rv_5_ver_breathspeed")->IsVisible());
}
