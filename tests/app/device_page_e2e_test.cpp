// SPDX-License-Identifier: MIT
// The device page end to end: what a user does on the page's controls reaches the emulated
// mouse through the main window, the worker thread, the report channel and the driver
// library. The worker runs on its own thread; its waits pass on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "device/link_messages.h"
#include "model/profile_store.h"
#include "os/virtual_keys.h"
#include "page/page_context.h"
#include "tests/app/app_fixture.h"
#include "ui/check_box_ui.h"
#include "ui/combo_ui.h"
#include "ui/edit_ui.h"
#include "ui/list_ui.h"
#include "ui/menu_wnd.h"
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
    EXPECT_EQ(Find("rv_5_label_light_off")->GetText(), "Wygaszanie LED po 60 s");
    EXPECT_EQ(Find("rv_5_label_sleep_timer")->GetText(), "Uśpienie po 10 min");
    EXPECT_EQ(Find("rv_5_btn_key_1")->GetText(), "Lewy klik");
    EXPECT_EQ(Find<ui::CEditUI>("rv_5_edit_dpi_3")->GetText(), "4300");
    EXPECT_EQ(Find<ui::CComboUI>("rv_5_combo_light")->GetCurSel(), 2);
    EXPECT_TRUE(Find("rv_5_ver_breathspeed")->IsVisible());
}

// Choosing another profile in the list writes every section of it to the mouse and keeps the
// choice in the store.
TEST_F(DevicePageEndToEnd, ChoosingAProfileWritesItWhole) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    model::ProfileList list;
    for (const char16_t* name : {u"Office", u"Arena"}) {
        auto profile = std::make_unique<model::ProfileSettings>();
        profile->ResetToFactory();
        profile->SetName(name);
        list.push_back(std::move(profile));
    }
    list[1]->dpiX[0] = 30;  // 1500 DPI
    list[1]->lightMode = 1;
    list[1]->lightBrightness = 5;
    list[1]->reportRate = 1;
    list[1]->buttons[4].function = 9;  // double click, 07 00 00 on the wire
    ASSERT_TRUE(model::ProfileStore(folder_ / "Data/").SaveStore(list, model::StoreHeader{}));
    StartWithWorker();
    mouse.ClearWrites();

    ASSERT_TRUE(Find<ui::CListUI>("rv_5_list_profile")->GetItemAt(1)->Activate());
    ASSERT_TRUE(WaitFor([&] { return mouse.State().stageDpi[0] == 1500 && !Busy(); }));
    std::set<std::uint8_t> sent;
    for (const emu::HostWrite& w : mouse.Writes())
        if (!w.failed && !w.bytes.empty()) sent.insert(w.bytes[0]);
    for (const std::uint8_t report : {0x04, 0x05, 0x06, 0x08})
        EXPECT_TRUE(sent.contains(report)) << int{report};
    EXPECT_EQ(mouse.State().lightMode, 1);
    EXPECT_EQ(mouse.State().lightBrightness, 5);
    EXPECT_EQ(mouse.State().buttons[4], (std::array<std::uint8_t, 3>{0x07, 0x00, 0x00}));

    model::ProfileList saved;
    model::StoreHeader header;
    ASSERT_TRUE(model::ProfileStore(folder_ / "Data/").ReadStore(saved, header));
    EXPECT_EQ(header.currentIndex, 1);
}

// A key combination and a macro chosen through the button menu and its dialogs reach the mouse.
TEST_F(DevicePageEndToEnd, AssignedKeyCombinationAndMacroReachTheMouse) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    app::CMainWnd& wnd = StartWithWorker();
    macro::MacroRecord burst;
    burst.SetName(u"Burst");
    burst.actionCount = 2;
    burst.actions[0].code = 0x04;
    burst.actions[0].kind = macro::kKindPress;
    burst.actions[0].delay = 30;
    burst.actions[1].code = 0x04;
    burst.actions[1].kind = macro::kKindRelease;
    burst.actions[1].delay = 30;
    wnd.Hub().Macros().Append(burst);

    // Caption, menu item, dialog: as the user clicks them.
    auto choose = [&](int button, const char* item,
                      std::function<void(ui::CPaintManagerUI&)> answer) {
        ASSERT_TRUE(Find(page::Numbered("rv_5_btn_key_%d", button))->Activate());
        auto* menu =
            dynamic_cast<ui::CMenuWnd*>(ui::CWindowWnd::FromHandle(wnd.Page().MenuWindow()));
        ASSERT_NE(menu, nullptr);
        loop_->SetIdleHandler([answer, done = false](int) mutable {
            ui::CWindowWnd* dialog = ui::CWindowWnd::CurrentModal();
            if (dialog == nullptr || done) return false;
            done = true;
            answer(*dialog->GetPaintManager());
            return true;
        });
        ASSERT_TRUE(menu->ClickItem(item));
        loop_->RunUntilIdle();
        loop_->SetIdleHandler(nullptr);
    };
    // No hook library in the test's folder: the editor takes the key that reaches its window.
    // Ctrl and Shift held with S.
    choose(5, "rv_5_shortcut", [](ui::CPaintManagerUI& pm) {
        pm.FindControl("edit_key")->Activate();
        for (const std::uint32_t key : {os::vk::kLControl, os::vk::kLShift, std::uint32_t{'S'}})
            os::SendMessage(pm.GetPaintWindow(), ui::kMsgKeyDown, key, 0);
        pm.FindControl("btn_ok")->Activate();
    });
    choose(7, "rv_5_select_macro", [](ui::CPaintManagerUI& pm) {
        static_cast<ui::CListUI*>(pm.FindControl("list_macro"))->SelectItem(0, false, true);
        static_cast<ui::CEditUI*>(pm.FindControl("edit_loop_time"))->UserSetText("3");
        pm.FindControl("btn_ok")->Activate();
    });
    EXPECT_EQ(Find("rv_5_btn_key_5")->GetText(), "Ctrl+Shift+S");
    EXPECT_EQ(Find("rv_5_btn_key_7")->GetText(), "Macro: Burst");

    ASSERT_TRUE(WaitFor([&] { return mouse.MacroOfButton(6).complete && !Busy(); }));
    EXPECT_EQ(mouse.State().buttons[4], (std::array<std::uint8_t, 3>{0x11, 0x03, 0x16}));
    const emu::StoredMacro macro = mouse.MacroOfButton(6);
    EXPECT_EQ(macro.loopCount, 3);
    ASSERT_EQ(macro.steps.size(), 2u);
    EXPECT_EQ(macro.steps[0].code, 0x04);
    EXPECT_TRUE(macro.steps[1].release);
}

// A tray utility costs nothing while nobody looks: the cable's charging animation keeps no
// timer while the window is hidden or minimised, whichever way it went, and runs again once
// the window shows.
TEST_F(DevicePageEndToEnd, TheChargingAnimationRunsOnlyWhileTheWindowIsShown) {
    emu::EmulatedMouse::Instance().Plug(emu::Transport::kCable);
    app::CMainWnd& wnd = Start();
    os::MessageQueue& queue = loop_->Queue();
    const auto animating = [&] {
        return queue.HasTimer(wnd.GetHWND(), device::kTimerChargeAnimation);
    };
    ASSERT_TRUE(animating());
    wnd.ShowWindow(false);
    EXPECT_FALSE(animating());
    wnd.ShowWindow(true);
    EXPECT_TRUE(animating());
    wnd.SendMessage(ui::kMsgSysCommand, ui::kScMinimize, 0);
    EXPECT_FALSE(animating());
    wnd.SendMessage(ui::kMsgSysCommand, ui::kScRestore, 0);
    EXPECT_TRUE(animating());
}
