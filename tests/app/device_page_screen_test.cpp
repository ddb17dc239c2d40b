// SPDX-License-Identifier: MIT
// The device page as the user sees it once the program has loaded a stored profile that is not
// the factory one: the real main window on Qt's offscreen platform with the emulated cable
// attached, every section switch opened through its check box and every lighting effect chosen
// in its combo box, in every language. Each shot is written to the build tree at 100 % and at
// 200 % and has to pass the layout check at both (no text that does not fit or that wraps
// inside a word, no control outside its parent).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWheelEvent>
#include <QWidget>

#include <array>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/main_wnd.h"
#include "app/program.h"
#include "emu/emulated_mouse.h"
#include "macro/macro_store.h"
#include "model/profile_store.h"
#include "os/clock.h"
#include "os/product.h"
#include "tests/app/window_options.h"
#include "tests/os/temp_folder.h"
#include "tests/ui_qt/layout_problems.h"
#include "ui/check_box_ui.h"
#include "ui/combo_ui.h"
#include "ui/list_ui.h"
#include "ui/manual_event_loop.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/control_widget.h"
#include "ui/qt/offscreen_session.h"
#include "ui/qt/qt_view.h"
#include "ui/resource_manager.h"
#include "ui/slider_ui.h"

namespace {

using testing_support::LayoutProblems;
using testing_support::Shown;

struct Language {
    const char* name;  // of its file under res/lan/, and of the shots
    int lanId;         // as CONFIG.ini stores it
};

// The stored profile, "Tournament", second in the list and selected: nothing here is a factory
// value, so a control that the refresh leaves alone shows in the shots and fails the checks.
constexpr int kSelected = 1;
constexpr std::array<int, 8> kDpiSteps = {8, 20, 32, 48, 64, 96, 160, 240};
constexpr std::array<const char*, 8> kDpiShown = {"400",  "1000", "1600", "2400",
                                                  "3200", "4800", "8000", "14000"};
constexpr std::array<std::uint32_t, 8> kDpiRgb = {0xFF6A00, 0xFFD400, 0x7CFC00, 0x00C2A8,
                                                  0x1E90FF, 0x8A2BE2, 0xFF1493, 0xF0F0F0};
constexpr std::uint32_t kLightRgb = 0x9B30FF;
constexpr int kDpiStage = 3;  // stage 4
constexpr int kLightMode = 2;
constexpr int kBrightness = 12;
constexpr int kSpeed = 3;
constexpr std::uint8_t kUsageS = 0x16;
constexpr std::uint8_t kCtrlShift = 0x01 | 0x02;

model::ProfileSettings StoredProfile() {
    model::ProfileSettings p;
    p.ResetToFactory();
    p.SetName(u"Tournament");
    for (std::size_t i = 0; i < kDpiSteps.size(); ++i) {
        p.dpiX[i] = p.dpiY[i] = kDpiSteps[i];
        p.dpiStageEnabled[i] = 1;
        p.dpiColor[i] = model::ColourOf(kDpiRgb[i]);
    }
    p.dpiStage = kDpiStage;
    p.lightMode = kLightMode;
    p.lightBrightness = kBrightness;
    p.lightSpeed = kSpeed;
    p.lightColor = model::ColourOf(kLightRgb);
    p.sleepTimer = 25;    // "25 min"
    p.lightOffTimer = 4;  // "60 s"
    p.keyDebounce = 6;    // "12 MS"
    p.reportRate = 2;     // 500 Hz
    p.reportRateHs = 5;   // 4K
    p.liftOffDistance = 1;
    p.rippleControl = 0;
    p.angleSnap = 1;
    p.motionSync = 0;
    model::ButtonSlot& combo = p.buttons[5];  // button 6
    combo.function = model::kFunctionKeyCombo;
    combo.keyCode = kUsageS;
    combo.keyModifiers = kCtrlShift;
    model::ButtonSlot& bound = p.buttons[6];  // button 7
    bound.function = model::kFunctionMacro;
    model::SetFixedText(std::span<char16_t>(bound.macroName), u"Reload");
    bound.macroIndex = 0;
    bound.macroActionCount = 2;
    bound.macroActions[0] = {.code = 0x15, .kind = macro::kKindPress, .delay = 20};
    bound.macroActions[1] = {.code = 0x15, .kind = macro::kKindRelease, .delay = 20};
    return p;
}

// The section switches and what each opens; the report rates open for the cable. The program
// scrolls the settings column to an opened section of its own; the others the user scrolls to.
struct Switch {
    const char* check;
    const char* container;
    bool programScrolls;
};
constexpr Switch kSwitches[] = {
    {"rv_5_check_profile", "rv_5_ver_profile", false},
    {"rv_5_check_power", "rv_5_ver_power", false},
    {"rv_5_check_button", "rv_5_hor_button", false},
    {"rv_5_check_dpi", "rv_5_ver_dpi", false},
    {"rv_5_check_light", "rv_5_ver_light", false},
    {"rv_5_check_prate", "rv_5_ver_prate", false},
    {"rv_5_check_mouse_attribute", "rv_5_ver_mouse_attribute", false},
    {"rv_5_check_power_setting", "rv_5_ver_power_setting", true},
    {"rv_5_check_lift_of_distance", "rv_5_hor_lift_of_distance", true},
    {"rv_5_check_key_debounce", "rv_5_hor_key_debounce", true},
    {"rv_5_check_ripple_control", "rv_5_hor_ripple_control", true},
    {"rv_5_check_angle_snap", "rv_5_hor_angle_snap", true},
    {"rv_5_check_motion_sync", "rv_5_hor_motion_sync", true},
};

class DevicePageScreen : public ::testing::TestWithParam<Language> {
  protected:
    void SetUp() override {
        emu::EmulatedMouse::Instance().Reset();
        ui::CResourceManager::GetInstance()->Reset();
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        std::filesystem::create_directories(VAROK_SHOT_DIR);
        std::filesystem::create_directories(folder_ / "Data");
        ASSERT_NO_FATAL_FAILURE(WriteStores());
        testing_support::WriteText(folder_ / "Data/CONFIG.ini",
                                   "[SETTING]\nlanId=" + std::to_string(GetParam().lanId) + "\n");
        emu::EmulatedMouse::Instance().Plug(emu::Transport::kCable);
        Start();
    }
    void TearDown() override {
        if (window_ != nullptr && window_->IsWindow()) window_->DestroyWindow();
        loop_.RunUntilIdle();
        session_.Settle();
        window_.reset();
        loop_.RunUntilIdle();
        session_.Settle();
        ui::CPaintManagerUI::Term();
        ui::CResourceManager::GetInstance()->Reset();
        emu::EmulatedMouse::Instance().Reset();
    }

    void WriteStores() {
        model::ProfileList list;
        list.push_back(std::make_unique<model::ProfileSettings>());
        list.back()->ResetToFactory();
        list.back()->SetName(u"Everyday");
        list.push_back(std::make_unique<model::ProfileSettings>(StoredProfile()));
        model::StoreHeader header;
        header.currentIndex = kSelected;
        ASSERT_TRUE(model::ProfileStore(folder_ / "Data/").SaveStore(list, header));

        macro::MacroStore macros(folder_ / "Data/");
        macro::MacroRecord reload;
        reload.SetName(u"Reload");
        reload.actionCount = 2;
        reload.actions[0] = list.back()->buttons[6].macroActions[0];
        reload.actions[1] = list.back()->buttons[6].macroActions[1];
        macros.Append(reload);
        ASSERT_TRUE(macros.SaveMacros());
    }

    void Start() {
        app::CMainWnd::Options o = app_test::WindowOptions(folder_);
        o.device.clock = &clock_;
        // No worker: with the cable attached the program reads the mouse's settings back as
        // soon as it starts and shows those instead, from a thread of its own and in real time
        // (the emulated mouse holds its factory settings). These shots are of the page as the
        // refresh from the stored profile leaves it; the end-to-end tests cover the read-back.
        o.device.worker = false;
        o.trayAvailable = [] { return false; };
        o.openUrl = [](const std::string&) { return true; };
        window_ = std::make_unique<app::CMainWnd>(std::move(o));
        window_->Create(0, {}, app::kMainWindowStyle, 0, 0, 0, app::kMainWindowWidth,
                        app::kMainWindowHeight);
        loop_.RunUntilIdle();
        // The first frame, after which the page takes its stores and the cable.
        session_.Settle();
        loop_.RunUntilIdle();
    }

    template <class T = ui::CControlUI>
    T* Find(const std::string& name) const {
        T* c = window_->GetPaintManager()->FindControl<T>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static std::string Lang(const std::string& key) {
        return ui::CResourceManager::GetInstance()->GetText(key);
    }
    std::string ShotPath(const std::string& name, const char* scale = "") const {
        return std::string(VAROK_SHOT_DIR) + name + "_" + GetParam().name + scale + ".png";
    }

    // Writes the window as the screen shows it, or only the part that `parts` cover, and
    // checks its layout; returns the whole window's image.
    QImage Shoot(const std::string& name, const std::vector<const char*>& parts = {}) {
        loop_.RunUntilIdle();
        const std::string path = ShotPath(name);
        const std::string path2x = ShotPath(name, "@2x");
        EXPECT_TRUE(session_.Render(*window_, path)) << path;
        EXPECT_TRUE(session_.Render(*window_, path2x, 2.0)) << path2x;
        for (const double scale : {1.0, 2.0}) {
            for (const std::string& p :
                 LayoutProblems(window_->GetPaintManager()->GetRoot(), scale))
                ADD_FAILURE() << name << " (" << GetParam().name << ", " << scale * 100
                              << " %): " << p;
        }
        const QImage shot(QString::fromStdString(path));
        EXPECT_EQ(shot.width(), app::kMainWindowWidth);
        EXPECT_EQ(shot.height(), app::kMainWindowHeight);
        if (!parts.empty()) {
            QRect area;
            for (const char* part : parts) area |= RectOf(Find(part));
            EXPECT_TRUE(shot.copy(area.adjusted(-8, -8, 8, 8)).save(QString::fromStdString(path)));
            const QImage shot2x(QString::fromStdString(path2x));
            const QRect area2x(area.topLeft() * 2, area.size() * 2);
            EXPECT_TRUE(shot2x.copy(area2x.adjusted(-16, -16, 16, 16))
                            .save(QString::fromStdString(path2x)));
        }
        return shot;
    }
    static QRect RectOf(const ui::CControlUI* c) {
        const ui::Rect rc = c->GetPos();
        return QRect(rc.left, rc.top, rc.Width(), rc.Height());
    }
    // The colour a shot shows in the middle of a control, as 0xRRGGBB.
    static std::uint32_t RgbAt(const QImage& shot, const ui::CControlUI* c) {
        return shot.pixel(RectOf(c).center()) & 0xFFFFFF;
    }
    // Whether all of `c` lies in the part of the settings column that is on screen.
    bool InView(const ui::CControlUI* c) const {
        return RectOf(Find("rv_5_ver_setting")).contains(RectOf(c));
    }
    // The user turns the mouse wheel over the settings column until `c` is in view.
    void WheelTo(const ui::CControlUI* c) {
        auto* column = Find<ui::CContainerUI>("rv_5_ver_setting");
        QWidget* widget = session_.View().WidgetOf(column);
        ASSERT_NE(widget, nullptr);
        for (int notch = 0; notch < 20 && !InView(c); ++notch) {
            const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
            QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(widget, &wheel);
            loop_.RunUntilIdle();
        }
    }

    testing_support::TempFolder folder_;
    ui::qt::OffscreenSession session_;
    // The real Qt view, but the program's messages and timers on the test loop: the scroll
    // after a switch and the deferred apply after an effect pass in virtual time.
    os::VirtualClock clock_;
    ui::CManualEventLoop loop_{clock_};
    std::unique_ptr<app::CMainWnd> window_;
};

TEST_P(DevicePageScreen, EverySectionOpensOnTheStoredProfile) {
    ASSERT_TRUE(Shown(Find("rv_5_wired")));
    auto* list = Find<ui::CListUI>("rv_5_list_profile");
    ASSERT_EQ(list->GetCurSel(), kSelected);
    EXPECT_EQ(list->GetItemAt(kSelected)->GetText(), "Tournament");

    const QImage page = Shoot("page");
    EXPECT_TRUE(
        Find<ui::COptionUI>("rv_5_option_dpi_step_" + std::to_string(kDpiStage + 1))->IsSelected());
    for (std::size_t i = 0; i < kDpiSteps.size(); ++i) {
        const std::string k = std::to_string(i + 1);
        SCOPED_TRACE("DPI stage " + k);
        EXPECT_EQ(Find("rv_5_label_dpi_" + k)->GetText(), kDpiShown[i]);
        EXPECT_EQ(Find("rv_5_edit_dpi_" + k)->GetText(), kDpiShown[i]);
        EXPECT_EQ(Find<ui::CSliderUI>("rv_5_slider_dpi_" + k)->GetValue(), kDpiSteps[i]);
        EXPECT_EQ(RgbAt(page, Find("rv_5_btn_dpi_color_" + k)), kDpiRgb[i]);
    }
    EXPECT_EQ(RgbAt(page, Find("rv_5_btn_light_color")), kLightRgb);
    EXPECT_EQ(Find("rv_5_btn_key_6")->GetText(),
              Lang("keyboard_ctrl_text") + "+" + Lang("keyboard_shift_text") + "+S");
    EXPECT_EQ(Find("rv_5_btn_key_7")->GetText(), Lang("assign_macro_text") + "Reload");

    int opened = 0;
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.check);
        auto* check = Find<ui::CCheckBoxUI>(s.check);
        ui::CControlUI* container = Find(s.container);
        if (!check->IsSelected()) {
            ASSERT_TRUE(check->Activate());
            loop_.AdvanceMs(10);
            if (!s.programScrolls) WheelTo(container);
            EXPECT_TRUE(InView(container));
            Shoot("page_open_" + std::to_string(++opened) + "_" + std::string(s.check).substr(11));
        }
        EXPECT_TRUE(check->IsSelected());
        EXPECT_TRUE(Shown(container));
    }
    EXPECT_EQ(opened, 8);

    // What the opened sections show of the profile.
    EXPECT_TRUE(Find<ui::COptionUI>("rv_5_btn_prate_3")->IsSelected());
    EXPECT_TRUE(Find<ui::COptionUI>("rv_5_option_lift_of_distance_2")->IsSelected());
    EXPECT_TRUE(Find<ui::COptionUI>("rv_5_option_ripple_control_1")->IsSelected());
    EXPECT_TRUE(Find<ui::COptionUI>("rv_5_option_angle_snap_2")->IsSelected());
    EXPECT_TRUE(Find<ui::COptionUI>("rv_5_option_motion_sync_1")->IsSelected());
    EXPECT_EQ(Find("rv_5_label_sleep_timer")->GetText(),
              Lang("sleep_timer_3_text") + "25 " + Lang("sleep_timer_2_text"));
    EXPECT_EQ(Find("rv_5_label_light_off")->GetText(),
              Lang("sleep_timer_1_text") + "60 " + Lang("sleep_timer_4_text"));
    EXPECT_EQ(Find("rv_5_label_key_debounce")->GetText(), "12 MS");
}

TEST_P(DevicePageScreen, EachLightingEffectShowsItsRows) {
    // The rows each effect uses: brightness, speed, colour.
    struct Rows {
        bool brightness, speed, colour;
    };
    constexpr Rows kRows[12] = {
        {false, false, false}, {true, false, true},  {false, true, true},  {false, true, false},
        {false, true, false},  {true, false, false}, {false, true, false}, {false, true, false},
        {false, true, false},  {false, true, false}, {false, true, false}, {false, true, false},
    };
    auto* combo = Find<ui::CComboUI>("rv_5_combo_light");
    ASSERT_EQ(combo->GetCurSel(), kLightMode);
    EXPECT_EQ(Find<ui::CSliderUI>("rv_5_slider_brightness")->GetValue(), kBrightness);
    EXPECT_EQ(Find<ui::CSliderUI>("rv_5_slider_breathspeed")->GetValue(), kSpeed);
    for (int mode = 0; mode < 12; ++mode) {
        SCOPED_TRACE("effect " + std::to_string(mode));
        ASSERT_TRUE(combo->SelectItem(mode));
        loop_.AdvanceMs(200);
        const model::ProfileSettings* current = window_->Hub().State().current;
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->lightMode, mode);
        const QImage shot =
            Shoot("light_" + std::to_string(mode), {"rv_5_check_light", "rv_5_ver_light"});
        const Rows& rows = kRows[mode];
        EXPECT_EQ(Shown(Find("rv_5_ver_brightness")), rows.brightness);
        EXPECT_EQ(Shown(Find("rv_5_ver_breathspeed")), rows.speed);
        EXPECT_EQ(Shown(Find("rv_5_hor_light_color")), rows.colour);
        if (rows.colour) {
            EXPECT_EQ(RgbAt(shot, Find("rv_5_btn_light_color")), kLightRgb);
        }
        for (const char* row :
             {"rv_5_ver_brightness", "rv_5_ver_breathspeed", "rv_5_hor_light_color"}) {
            if (Shown(Find(row))) {
                EXPECT_TRUE(InView(Find(row))) << row;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DevicePageScreen,
                         ::testing::Values(Language{"EN", 2}, Language{"PL", 3}, Language{"CN", 1},
                                           Language{"YUENAN", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
