// SPDX-License-Identifier: MIT
// Screenshots of every window of the program on the offscreen platform, in every language at
// 100 % and at 200 %, written to the build tree; and the checks that a user would make looking
// at them: no text wider or taller than its control or wrapped inside a word, no control
// outside the one that holds it, every image the skins name present.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui_qt/layout_problems.h"
#include "ui/check_box_ui.h"
#include "ui/color_palette_ui.h"
#include "ui/combo_ui.h"
#include "ui/dialog_builder.h"
#include "ui/edit_ui.h"
#include "ui/label_ui.h"
#include "ui/list_container_element_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/list_ui.h"
#include "ui/menu_wnd.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/progress_ui.h"
#include "ui/qt/control_widget.h"
#include "ui/qt/offscreen_session.h"
#include "ui/qt/qt_event_loop.h"
#include "ui/qt/qt_file_dialog.h"
#include "ui/qt/qt_view.h"
#include "ui/qt/skin_look.h"
#include "ui/resource_manager.h"
#include "ui/slider_ui.h"
#include "ui/tab_layout_ui.h"
#include "ui/window_impl_base.h"

namespace {

using ui::qt::SkinLook;

// A window of one skin with no behaviour of its own: the screenshots fill its controls the
// way the program's windows do.
class SkinWindow : public ui::WindowImplBase {
  public:
    SkinWindow(std::string skin, std::string cls) : skin_(std::move(skin)), cls_(std::move(cls)) {}
    // The pointer leads into cls_, which is set by the constructor and not changed afterwards, so
    // it stays valid as long as the window object does.
    const char* GetWindowClassName() const override { return cls_.c_str(); }
    std::string GetSkinFile() override { return skin_; }
    // The value given to Close is what ShowModal returns: ModalRunOnTheQtLoop expects 1 after a
    // click on "btn_ok". A click on any other control, or a message without a sender, does
    // nothing, so the same class can carry skins that have neither button.
    void OnClick(ui::TNotifyUI& msg) override {
        if (msg.pSender != nullptr && msg.pSender->GetName() == "btn_ok") Close(1);
        if (msg.pSender != nullptr && msg.pSender->GetName() == "btn_cancel") Close(0);
    }
    os::LResult HandleCustomMessage(std::uint32_t message, os::WParam wParam, os::LParam,
                                    bool& handled) override {
        // ModalRunOnTheQtLoop posts this number to the main window while a message box runs; the
        // count shows that the message got through exactly once. The two numbers have to be
        // changed together.
        if (message == ui::kMsgUser + 100) {
            ++customSeen;
            handled = true;
        }
        if (message == ui::kMsgMenuClick) {
            // The command is taken out of the message by its wParam and may turn out null, in
            // which case no name is recorded. The message counts as handled either way.
            // MenuChoiceReachesTheOwner compares the recorded names, in the order they arrived.
            if (auto cmd = ui::CMenuWnd::TakeMenuCmd(wParam)) menuCommands.push_back(cmd->szName);
            handled = true;
        }
        return 0;
    }
    int customSeen = 0;
    std::vector<std::string> menuCommands;
    template <class T>
    T* Find(const std::string& name) {
        // A missing control is reported with its skin and name, but null is still returned,
        // because the fatal ASSERT macros cannot be used in a function that returns a value. The
        // callers use the pointer at once, so a name passed here has to exist in the window's
        // skin, and the window must have been created first.
        T* c = m_pm.FindControl<T>(name);
        EXPECT_NE(c, nullptr) << skin_ << ": " << name;
        return c;
    }

  private:
    std::string skin_;
    std::string cls_;
};

// The answer comes from the language loaded last, which the fixture's SetUp chooses for each test.
// Call it inside a test body or a fill, not from a static initialiser, which would run before any
// language is loaded.
std::string Lang(const std::string& key) {
    return ui::CResourceManager::GetInstance()->GetText(key);
}

using testing_support::LayoutProblems;
using testing_support::Shown;

// One offscreen session for the whole run: a QApplication is made once per process.
ui::qt::OffscreenSession* g_session = nullptr;

// The test framework runs SetUp before the first test and TearDown after the last one. The
// fixtures bind references to the session while they are constructed, and that happens for each
// test between these two calls, so g_session is set by then.
class SessionEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        g_session = new ui::qt::OffscreenSession();
        // Both directory macros are joined directly to a file name throughout the tests, for
        // example VAROK_RES_DIR followed by "lan/EN.xml", so their values must end with a slash.
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        // Creates the missing parent directories too, and succeeds when the directory is already
        // there, so a repeated run writes over the earlier screenshots.
        QDir().mkpath(VAROK_SHOT_DIR);
    }
    void TearDown() override {
        // The session ends here, while main is still running, and not among the destructors of
        // static objects, whose order across source files is not fixed.
        delete g_session;
        g_session = nullptr;
    }
};
// The registration has to happen before the tests start, so it is done by initialising a static
// variable. The framework owns the environment from then on and deletes it; the pointer kept here
// must not be deleted.
const auto* const kSession = ::testing::AddGlobalTestEnvironment(new SessionEnvironment);

// Fixture of the tests that check behaviour and need just one language. They look for English
// texts where they compare any, such as the menu item in MenuChoiceReachesTheOwner.
class QtViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a language file that
        // cannot be read gives one clear failure and not a series of wrong texts.
        ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan/EN.xml"));
    }
    // The windows are locals of the test body and are already destroyed when this runs. The
    // session is shared by the tests, so what those windows left pending is settled here and does
    // not run into the next test.
    void TearDown() override { g_session->Settle(); }
    // Bound anew for each test object. The view and the loop belong to the session, so the fixture
    // neither creates nor deletes them.
    ui::qt::CQtView& view_ = g_session->View();
    ui::qt::CQtEventLoop* loop_ = &g_session->Loop();
};

// Fixture of the tests that run once for each language. The parameter is the name of a file in
// "lan/" without its ending; it also goes into the names of the screenshots and into the failure
// messages, so that the runs do not overwrite each other's images.
class Screens : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            ui::CResourceManager::GetInstance()->LoadLanguage("lan/" + GetParam() + ".xml"));
    }
    void TearDown() override { g_session->Settle(); }

    // Creates, fills, shows and renders a window; expects a layout without problems.
    void Shoot(SkinWindow& w, const std::string& file, const std::function<void()>& fill = {},
               ui::Rect place = {}) {
        // A failed ASSERT in this function returns from Shoot but not from the test that called
        // it, so MessageBoxWithTheLongestMessage still goes on to its next message.
        ASSERT_NE(w.Create(0, "", ui::kWsPopup, ui::kWsExToolWindow, 0, 0, 800, 800), 0u);
        ASSERT_TRUE(w.IsSkinLoaded()) << file;
        // Callers that pass no place leave the window at the size it has after Create. A place is
        // given as left, top, right and bottom: {300, 300, 550, 500} makes a window of 250 by 200.
        if (place.Width() > 0) w.MoveWindow(place);
        // The fill needs the controls, so it comes after Create; it comes before ShowWindow so
        // that the window is first seen with its contents. A failed ASSERT inside a fill leaves
        // just the fill, and the screenshot is then made of what was filled so far.
        if (fill) fill();
        w.ShowWindow(true);
        loop_->Pump();
        ui::CPaintManagerUI* pm = w.GetPaintManager();
        // LayoutProblems reads the positions of the controls, so the layout has to be brought up
        // to date after the fill. The loop is pumped before it for what the showing of the window
        // posted, and after it for what the layout posted.
        pm->UpdateNow();
        loop_->Pump();
        // Both scales are measured on the same control tree; just the numbers are multiplied. The
        // failures are not fatal, so one run lists the problems of both scales and still writes
        // the images. A message begins like "about (PL, 200 %): ".
        for (const double scale : {1.0, 2.0}) {
            for (const std::string& p : LayoutProblems(pm->GetRoot(), scale))
                ADD_FAILURE() << file << " (" << GetParam() << ", " << scale * 100 << " %): " << p;
        }
        const std::string base = std::string(VAROK_SHOT_DIR) + file + "_" + GetParam();
        ASSERT_TRUE(view_.RenderToPng(&w, base + ".png"));
        ASSERT_TRUE(view_.RenderToPng(&w, base + "@2x.png", 2.0));
        // The image is read back from the disk, so the check covers the written file too. At 100 %
        // one unit of the window must be one pixel of the image; the size of the second image is
        // not checked.
        const QImage shot(QString::fromStdString(base + ".png"));
        const ui::Rect rc = w.GetWindowRect();
        EXPECT_EQ(shot.width(), rc.Width());
        EXPECT_EQ(shot.height(), rc.Height());
    }

    ui::qt::CQtView& view_ = g_session->View();
    ui::qt::CQtEventLoop* loop_ = &g_session->Loop();
};

// Puts sample values of a connected mouse into page 5 of main.xml. SkinWindow does nothing by
// itself, so each control is set directly, including those that depend on one another. The window
// must have been created and a language loaded before the call. Tests that click or type
// afterwards rely on the values set here.
void FillMainPage(SkinWindow& w, bool expanded) {
    w.Find<ui::COptionUI>("option_device_5")->SetVisible(true);
    w.Find<ui::COptionUI>("option_device_5")->Selected(true, false);
    // The marked device button and the shown page are set separately and have to agree. Shown
    // refuses controls on a page that is not the current one, so with another index LayoutProblems
    // would pass over the rv_5 controls without measuring them.
    w.Find<ui::CTabLayoutUI>("device_tab_switch")->SelectItem(5, false);
    w.Find<ui::CControlUI>("rv_5_wireless")->SetVisible(true);
    w.Find<ui::CControlUI>("rv_5_wired")->SetVisible(true);
    w.Find<ui::CProgressUI>("rv_5_progress_power")->SetValue(80);
    w.Find<ui::CLabelUI>("rv_5_label_power")->SetText("80%");
    auto* list = w.Find<ui::CListUI>("rv_5_list_profile");
    for (int i = 1; i <= 3; ++i) {
        auto* row = new ui::CListLabelElementUI;
        row->SetText(Lang("add_profile_text") + std::to_string(i));
        row->SetFixedHeight(22);
        // The row is made with new and handed to the list; nothing here deletes it.
        list->Add(row);
    }
    list->SelectItem(0, false, false);
    // These are keys of the language file, not texts. Entry k - 1 belongs to button k, so the
    // tenth entry, "dpi_cycle_text", goes to "rv_5_btn_key_10". The array and the loop below must
    // keep the same length of 18.
    const char* captions[18] = {"left_click_text", "right_click_text", "wheel_click_text",
                                "backward_text",   "forward_text",     "button_off_text",
                                "button_off_text", "button_off_text",  "button_off_text",
                                "dpi_cycle_text",  "button_off_text",  "button_off_text",
                                "button_off_text", "button_off_text",  "button_off_text",
                                "button_off_text", "scroll_up_text",   "scroll_down_text"};
    for (int k = 1; k <= 18; ++k) {
        auto* b = w.Find<ui::CButtonUI>("rv_5_btn_key_" + std::to_string(k));
        // With this flag on, the control takes its text as a key and shows the text that the
        // language has for it.
        b->SetResourceText(true);
        b->SetText(captions[k - 1]);
    }
    // A key combination caption, composed as the page composes it.
    auto* combo_caption = w.Find<ui::CButtonUI>("rv_5_btn_key_7");
    // The loop above left this button with its flag on. It has to go off here, or the composed
    // caption would be looked up as a key, and no language file has a key like that.
    combo_caption->SetResourceText(false);
    combo_caption->SetText(Lang("keyboard_ctrl_text") + "+" + Lang("keyboard_shift_text") + "+S");
    // Positions of the sliders, not DPI values; entry k - 1 belongs to stage k.
    const int steps[8] = {16, 32, 48, 64, 128, 320, 0, 0};
    // Written as alpha, red, green, blue with full alpha; entry k - 1 colours the button of stage
    // k.
    const std::uint32_t colours[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                      0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF, 0xFFFF7F00};
    for (int k = 1; k <= 8; ++k) {
        const int v = steps[k - 1];
        // The scale has two parts: 50 DPI per position up to 200, then 100 per position. Position
        // 16 gives 800, 128 gives 6400 and 320 gives 100 * 320 - 10000 = 22000. At 200 both
        // formulas give 10000, so the values run on without a jump.
        const std::string dpi = std::to_string(v <= 200 ? 50 * v : 100 * v - 10000);
        // The slider takes the position, the label and the edit take the DPI computed from it. For
        // stage 6 that is 320 on the slider and "22000" in the two texts.
        w.Find<ui::CSliderUI>("rv_5_slider_dpi_" + std::to_string(k))->SetValue(v);
        w.Find<ui::CLabelUI>("rv_5_label_dpi_" + std::to_string(k))->SetText(dpi);
        w.Find<ui::CEditUI>("rv_5_edit_dpi_" + std::to_string(k))->SetText(dpi);
        w.Find<ui::CButtonUI>("rv_5_btn_dpi_color_" + std::to_string(k))
            ->SetBkColor(colours[k - 1]);
    }
    // MouseAndKeysOnTheWidgets clicks stage 5 and then expects stage 2 to be unselected, which
    // says something only because stage 2 is selected here.
    w.Find<ui::COptionUI>("rv_5_option_dpi_step_2")->Selected(true, false);
    w.Find<ui::CComboUI>("rv_5_combo_light")->SelectItem(1, false, false);
    w.Find<ui::CControlUI>("rv_5_ver_breathspeed")->SetVisible(false);
    // The number stands between two texts of the language, since languages place their words
    // differently around it. The space after the number is added here; one before it has to come
    // from the first text.
    w.Find<ui::CLabelUI>("rv_5_label_sleep_timer")
        ->SetText(Lang("sleep_timer_3_text") + "10 " + Lang("sleep_timer_2_text"));
    w.Find<ui::CLabelUI>("rv_5_label_light_off")
        ->SetText(Lang("sleep_timer_1_text") + "600 " + Lang("sleep_timer_4_text"));
    w.Find<ui::CLabelUI>("rv_5_label_key_debounce")->SetText("8 MS");
    w.Find<ui::COptionUI>("rv_5_btn_prate_4")->Selected(true, false);
    // The high speed rates get their selection in each fill, although just
    // MainWindowDevicePageHighSpeedRates makes their section visible. That test therefore finds
    // one rate already chosen.
    w.Find<ui::COptionUI>("rv_5_btn_prate_hs_4")->Selected(true, false);
    for (const char* pair : {"rv_5_option_lift_of_distance_1", "rv_5_option_ripple_control_2",
                             "rv_5_option_angle_snap_1", "rv_5_option_motion_sync_2"}) {
        w.Find<ui::COptionUI>(pair)->Selected(true, false);
    }
    w.Find<ui::CControlUI>("apply_ring")->SetVisible(expanded);
    if (expanded) {
        // Every section open, the settings column scrolled to its end.
        for (const char* s : {"prate", "mouse_attribute", "power_setting", "lift_of_distance",
                              "key_debounce", "ripple_control", "angle_snap", "motion_sync"}) {
            // Checking a box does not open its section in this window, as SkinWindow has no code
            // for it. The sections are made visible by the next loop, and the two lists must name
            // the same eight sections so that boxes and sections agree.
            w.Find<ui::CCheckBoxUI>(std::string("rv_5_check_") + s)->SetCheck(true);
        }
        for (const char* s :
             {"rv_5_ver_prate", "rv_5_ver_mouse_attribute", "rv_5_ver_power_setting",
              "rv_5_hor_lift_of_distance", "rv_5_hor_key_debounce", "rv_5_hor_ripple_control",
              "rv_5_hor_angle_snap", "rv_5_hor_motion_sync"}) {
            w.Find<ui::CControlUI>(s)->SetVisible(true);
        }
        // The opened sections make the column taller. The layout has to take them in before the
        // scroll to the end, which would otherwise work with the range of the closed column.
        w.GetPaintManager()->UpdateNow();
        w.Find<ui::CContainerUI>("rv_5_ver_setting")->EndDown();
    }
}

// The item of the language combos that names a language file.
int LanguageItem(const std::string& file) {
    // The items are CN 0, EN 1, PL 2 and YUENAN 3, and the numbers have to follow the order of the
    // items in the combos. A name without a line of its own gets item 1, so a language added to
    // the suite needs a line here, or its screenshots show the wrong language as chosen.
    if (file == "CN") return 0;
    if (file == "PL") return 2;
    if (file == "YUENAN") return 3;
    return 1;
}

// Nothing but the language combo is filled, so the screenshot shows the page and the values that
// the skin itself starts with.
TEST_P(Screens, MainWindowWithoutMouse) {
    SkinWindow w("main.xml", "Varok Pro Gaming mouse");
    Shoot(w, "main_page0", [&] {
        w.Find<ui::CComboUI>("combo_lan")->SelectItem(LanguageItem(GetParam()), false, false);
    });
}

// The OpenRGB server switched on while another program holds its port.
TEST_P(Screens, MainWindowOpenRgbPortTaken) {
    SkinWindow w("main.xml", "Varok Pro Gaming mouse");
    Shoot(w, "main_openrgb_taken", [&] {
        w.Find<ui::CComboUI>("combo_lan")->SelectItem(LanguageItem(GetParam()), false, false);
        w.Find<ui::CCheckBoxUI>("check_openrgb")->SetCheck(true);
        // The notice does not follow the check box in this window, so it is made visible by hand.
        w.Find<ui::CControlUI>("openrgb_port_taken")->SetVisible(true);
    });
}

TEST_P(Screens, MainWindowDevicePage) {
    SkinWindow w("main.xml", "Varok Pro Gaming mouse");
    Shoot(w, "main_page5", [&] {
        w.Find<ui::CComboUI>("combo_lan")->SelectItem(LanguageItem(GetParam()), false, false);
        FillMainPage(w, false);
    });
}

TEST_P(Screens, MainWindowDevicePageAllSectionsOpen) {
    SkinWindow w("main.xml", "Varok Pro Gaming mouse");
    // The column is scrolled here, so many of its controls lie above its visible part.
    // LayoutProblems does not report them: inside a container with a scroll range it leaves out
    // the check of top and bottom, and still checks left, right and the texts.
    Shoot(w, "main_page5_open", [&] { FillMainPage(w, true); });
}

// With the 4K receiver alone the report rates are its seven, with the word that they stay in
// the profile.
TEST_P(Screens, MainWindowDevicePageHighSpeedRates) {
    SkinWindow w("main.xml", "Varok Pro Gaming mouse");
    Shoot(w, "main_page5_4k", [&] {
        FillMainPage(w, false);
        // The DPI stages closed, so that the rates are in view.
        w.Find<ui::CCheckBoxUI>("rv_5_check_dpi")->SetCheck(false);
        // Box and section are again set as a pair: the DPI box unchecked with its section hidden,
        // the rate box checked with its section visible.
        w.Find<ui::CControlUI>("rv_5_ver_dpi")->SetVisible(false);
        w.Find<ui::CCheckBoxUI>("rv_5_check_prate")->SetCheck(true);
        w.Find<ui::CControlUI>("rv_5_ver_prate_hs")->SetVisible(true);
    });
}

// Every caption the button menu can give must fit the caption controls.
TEST_P(Screens, EveryButtonCaptionFits) {
    SkinWindow w("main.xml", "Varok Pro Gaming mouse");
    // This window is never shown. UpdateNow is enough to give the buttons their positions, and the
    // test reads just widths, paddings and fonts.
    ASSERT_NE(w.Create(0, "", ui::kWsPopup, 0, 0, 0, 800, 572), 0u);
    FillMainPage(w, false);
    w.GetPaintManager()->UpdateNow();
    std::map<std::string, std::string> texts;
    // The file is read into a map of its own because the test has to walk over the keys, while
    // GetText of the resource manager answers for a single key.
    ASSERT_TRUE(ui::CResourceManager::ReadLanguageFile(
        std::string(VAROK_RES_DIR) + "lan/" + GetParam() + ".xml", texts));
    // Button 1 is measured at both scales, button 2 at 100 %. The second scale is worth measuring
    // by itself: widths of glyphs are rounded for each font size, so a text at twice the pixels is
    // not exactly twice as wide.
    for (const auto& [side, scale] :
         {std::pair{"rv_5_btn_key_1", 1}, std::pair{"rv_5_btn_key_2", 1},
          std::pair{"rv_5_btn_key_1", 2}}) {
        ui::CButtonUI* b = w.Find<ui::CButtonUI>(side);
        QFont font = SkinLook::Font(b);
        // This relies on the skin fonts being set in pixels; Qt answers -1 for the pixel size of a
        // font that was set in points.
        font.setPixelSize(font.pixelSize() * scale);
        const QFontMetrics fm(font);
        const QMargins pad = SkinLook::AttrMargins(b, "textpadding");
        // The padding is taken off first and the rest is scaled. A button 100 wide with a padding
        // of 5 on both sides leaves 90 at scale 1 and 180 at scale 2.
        const int room = (b->GetPos().Width() - pad.left() - pad.right()) * scale;
        for (const auto& [key, text] : texts) {
            // The length is tested first, because size() is unsigned: for a key of three
            // characters, size() - 5 would wrap round to a huge number and compare would throw.
            if (key.size() < 5 || key.compare(key.size() - 5, 5, "_text") != 0) continue;
            // The language file holds many texts that are never a button's caption, so the keys to
            // check are listed. They have to be spelled exactly as in the file, "titl_left_text"
            // included. A key that the file does not have is not reported; it simply leads to no
            // check. The set is static, so it is built once and not for each text.
            static const std::set<std::string> kCaptions = {"button_off_text",
                                                            "left_click_text",
                                                            "right_click_text",
                                                            "wheel_click_text",
                                                            "forward_text",
                                                            "backward_text",
                                                            "dpi_cycle_text",
                                                            "dpi_up_text",
                                                            "dpi_down_text",
                                                            "double_click_text",
                                                            "fire_button_text",
                                                            "scroll_up_text",
                                                            "scroll_down_text",
                                                            "titl_left_text",
                                                            "titl_right_text",
                                                            "easy_aim_text",
                                                            "led_loop_text",
                                                            "cut_text",
                                                            "copy_text",
                                                            "paste_text",
                                                            "open_text",
                                                            "save_text",
                                                            "find_text",
                                                            "redo_text",
                                                            "undo_text",
                                                            "select_all_text",
                                                            "print_text",
                                                            "close_window_text",
                                                            "swap_windows_text",
                                                            "show_desktop_text",
                                                            "run_command_text",
                                                            "lock_pc_text",
                                                            "screen_capture_text",
                                                            "task_view_text",
                                                            "profile_cycle_text",
                                                            "profile_up_text",
                                                            "profile_down_text",
                                                            "media_player_text",
                                                            "play_pause_text",
                                                            "media_stop_text",
                                                            "previous_track_text",
                                                            "next_track_text",
                                                            "volume_up_text",
                                                            "volume_down_text",
                                                            "mute_text",
                                                            "browser_home_text",
                                                            "browser_favorites_text",
                                                            "browser_forward_text",
                                                            "browser_backward_text",
                                                            "browser_stop_text",
                                                            "browser_refresh_text",
                                                            "browser_search_text",
                                                            "email_text",
                                                            "calculator_text",
                                                            "my_computer_text"};
            if (!kCaptions.count(key)) continue;
            EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(text)), room)
                << GetParam() << " " << scale * 100 << " % " << key << ": " << text;
        }
    }
}

// Composed captions (a macro of the longest name, a key combination of every modifier) may
// be wider than a caption control; then the control shows them cut with an ellipsis and the
// whole caption as its tooltip.
TEST_P(Screens, LongComposedCaptionsShowWholeAsTooltip) {
    SkinWindow w("main.xml", "Varok Pro Gaming mouse");
    // The window is created visible because this test reads the tooltip from the Qt widget, not
    // from the control.
    ASSERT_NE(w.Create(0, "", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 572), 0u);
    FillMainPage(w, false);
    g_session->Settle();
    const std::string captions[] = {
        Lang("assign_macro_text") + "Macro with a long name",
        Lang("keyboard_ctrl_text") + "+" + Lang("keyboard_shift_text") + "+" +
            Lang("keyboard_alt_text") + "+" + Lang("keyboard_win_text") + "+" +
            Lang("key_Num_Enter"),
    };
    for (int k = 1; k <= 18; ++k) {
        ui::CButtonUI* b = w.Find<ui::CButtonUI>("rv_5_btn_key_" + std::to_string(k));
        for (const std::string& caption : captions) {
            b->SetResourceText(false);
            b->SetText(caption);
            w.GetPaintManager()->UpdateNow();
            // The caption was changed on the control. The tooltip belongs to the widget, so the
            // pending work has to run before it is compared.
            g_session->Settle();
            const QFontMetrics fm(SkinLook::Font(b));
            const QMargins pad = SkinLook::AttrMargins(b, "textpadding");
            const bool fits = fm.horizontalAdvance(QString::fromStdString(caption)) <=
                              b->GetPos().Width() - pad.left() - pad.right();
            // Whether a caption fits depends on the language, the font and the button. Where it
            // does fit, the test says nothing about the tooltip.
            if (!fits) {
                EXPECT_EQ(view_.WidgetOf(b)->toolTip().toStdString(), caption) << b->GetName();
            }
        }
    }
}

// Profile names (up to 99 characters) and macro names (up to 23) may be wider than their
// lists; such a row shows its name cut with an ellipsis and whole as its tooltip.
TEST_P(Screens, LongNamesInListsShowWholeAsTooltip) {
    struct Case {
        const char* skin;
        const char* cls;
        const char* list;
        std::string name;
    };
    // The names have the full length that each list may hold, and W is among the widest letters of
    // a proportional font, so they are sure candidates for overflowing. The last test before the
    // tooltip check confirms that they do.
    const Case cases[] = {
        {"main.xml", "Varok Pro Gaming mouse", "rv_5_list_profile", std::string(99, 'W')},
        {"RV/RV_5/rv_5_macropage.xml", "RV_5_Macro", "rv_5_macro_list", std::string(23, 'W')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        SkinWindow w(c.skin, c.cls);
        ASSERT_NE(w.Create(0, "", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 572), 0u);
        // The controls that FillMainPage asks for exist in main.xml alone of these two skins. It
        // also brings up page 5, on which the profile list lies.
        if (std::string(c.skin) == "main.xml") FillMainPage(w, false);
        auto* row = new ui::CListLabelElementUI;
        row->SetText(c.name);
        row->SetFixedHeight(22);
        w.Find<ui::CListUI>(c.list)->Add(row);
        w.GetPaintManager()->UpdateNow();
        g_session->Settle();
        ui::qt::ControlWidget* widget = view_.WidgetOf(row);
        ASSERT_NE(widget, nullptr);
        // A precondition of the check below: were the name to fit in the row, its tooltip would
        // prove nothing about names that are cut. The full width of the widget is used, without
        // taking off any padding, which makes the condition the stricter one.
        ASSERT_GT(
            QFontMetrics(SkinLook::Font(row)).horizontalAdvance(QString::fromStdString(c.name)),
            widget->width());
        EXPECT_EQ(widget->toolTip().toStdString(), c.name);
    }
}

// The closed field of a combo box shows whichever item is chosen, so every item must fit it.
TEST_P(Screens, EveryComboItemFitsItsField) {
    struct Skin {
        const char* file;
        const char* cls;
        std::function<void(SkinWindow&)> show;  // brings the combos on screen
    };
    const Skin skins[] = {
        {"main.xml", "Varok Pro Gaming mouse", [](SkinWindow& w) { FillMainPage(w, false); }},
        {"about.xml", "AboutWnd", {}},
        {"RV/RV_5/rv_5_macropage.xml", "RV_5_Macro",
         [](SkinWindow& w) {
             // Page 2 of this tab is the one with the combo for mouse buttons;
             // MacroEditorButtonStep opens the same page.
             w.Find<ui::CTabLayoutUI>("rv_5_macro_action_edit_tab")->SelectItem(2, false);
         }},
    };
    for (const Skin& skin : skins) {
        SCOPED_TRACE(skin.file);
        SkinWindow w(skin.file, skin.cls);
        ASSERT_NE(w.Create(0, "", ui::kWsPopup, 0, 0, 0, 800, 572), 0u);
        // The function is empty for a skin whose combos are visible from the start, and calling an
        // empty std::function throws.
        if (skin.show) skin.show(w);
        w.GetPaintManager()->UpdateNow();
        int combos = 0;
        // Held in a std::function because the walk calls itself, which a lambda stored in an auto
        // variable cannot do by name.
        std::function<void(ui::CControlUI*)> walk = [&](ui::CControlUI* c) {
            if (auto* combo = dynamic_cast<ui::CComboUI*>(c)) {
                ++combos;
                // A combo on a page that is not shown need not have a current position, so its
                // width would mean nothing. When a skin gets a new combo, the skin's entry above
                // has to bring it on screen.
                EXPECT_TRUE(Shown(combo)) << combo->GetName();
                const QMargins pad = SkinLook::AttrMargins(combo, "textpadding");
                for (const int scale : {1, 2}) {
                    QFont font = SkinLook::Font(combo);
                    font.setPixelSize(font.pixelSize() * scale);
                    const QFontMetrics fm(font);
                    const int room = (combo->GetPos().Width() - pad.left() - pad.right()) * scale;
                    for (int i = 0; i < combo->GetCount(); ++i) {
                        const QString text = QString::fromStdString(combo->GetItemAt(i)->GetText());
                        EXPECT_LE(fm.horizontalAdvance(text), room)
                            << GetParam() << " " << scale * 100 << " % " << combo->GetName() << ": "
                            << text.toStdString();
                    }
                }
                // The items of a combo have just been measured against its field, so the walk does
                // not go down into them as controls of their own.
                return;
            }
            if (auto* box = dynamic_cast<ui::CContainerUI*>(c)) {
                for (int i = 0; i < box->GetCount(); ++i) walk(box->GetItemAt(i));
            }
        };
        walk(w.GetPaintManager()->GetRoot());
        // Without this, a walk that found no combo at all would pass without having measured
        // anything.
        EXPECT_GT(combos, 0);
    }
}

TEST_P(Screens, AboutWindow) {
    SkinWindow w("about.xml", "AboutWnd");
    Shoot(w, "about", [&] {
        w.Find<ui::CComboUI>("combo_lan")->SelectItem(LanguageItem(GetParam()), false, false);
        w.Find<ui::CCheckBoxUI>("check_window_feedback")->SetCheck(true);
        w.Find<ui::CLabelUI>("version")->SetText("1.0.0.0");
    });
}

TEST_P(Screens, MessageBoxWithTheLongestMessage) {
    for (const char* key :
         {"one_click_text", "restore_text", "delete_macro_text", "device_access_text"}) {
        // Each message gets a fresh window and an image of its own, for example
        // "msg_restore_text_EN.png", so nothing of the message before it remains in the next one.
        SkinWindow w("msg.xml", "MsgWnd");
        Shoot(w, std::string("msg_") + key, [&] {
            auto* title = w.Find<ui::CLabelUI>("warning_title");
            title->SetResourceText(true);
            title->SetText("warning_title_text");
            auto* text = w.Find<ui::CLabelUI>("warning");
            text->SetResourceText(true);
            text->SetText(key);
        });
    }
}

TEST_P(Screens, DpiDisplay) {
    SkinWindow w("DPImsg.xml", "DPIWnd");
    // The place makes a window of 200 by 50, and the text with its five digits has to fit into
    // that.
    Shoot(w, "dpimsg", [&] { w.Find<ui::CLabelUI>("dpi_label")->SetText("DPI :26000"); },
          {1500, 980, 1700, 1030});
}

TEST_P(Screens, ShortcutEditor) {
    SkinWindow w("shortcut.xml", "ShortcutWnd");
    Shoot(w, "shortcut", [&] {
        w.Find<ui::CCheckBoxUI>("check_flag_1")->SetCheck(true);
        w.Find<ui::CCheckBoxUI>("check_flag_3")->SetCheck(true);
        w.Find<ui::CEditUI>("edit_key")->SetText("S");
    });
}

TEST_P(Screens, ColourDialog) {
    SkinWindow w("DpiColorDialog.xml", "DpiColorWnd");
    Shoot(w, "colour",
          [&] {
              // One colour given in three forms that have to agree, as nothing links them here:
              // 0xFF1EB40A is full alpha, then 1E = 30 for red, B4 = 180 for green and 0A = 10 for
              // blue, the numbers in the three edits.
              w.Find<ui::CColorPaletteUI>("ColorPallet")->SetSelectColor(0xFF1EB40A);
              w.Find<ui::CControlUI>("color_show_control")->SetBkColor(0xFF1EB40A);
              w.Find<ui::CEditUI>("r_edit")->SetText("30");
              w.Find<ui::CEditUI>("g_edit")->SetText("180");
              w.Find<ui::CEditUI>("b_edit")->SetText("10");
          },
          {300, 300, 550, 500});
}

TEST_P(Screens, ProfileNameDialog) {
    SkinWindow w("RV/RV_5/profilename.xml", "RV_5_ProfileName");
    Shoot(w, "profilename", [&] {
        auto* title = w.Find<ui::CLabelUI>("title_string");
        title->SetResourceText(true);
        title->SetText("profile_name_2_text");
        // The title above is given as a key for the control to look up. The edit gets the finished
        // text, because a number is appended to it.
        w.Find<ui::CEditUI>("edit_name")->SetText(Lang("add_profile_text") + "2");
    });
}

TEST_P(Screens, MacroPicker) {
    SkinWindow w("RV/RV_5/selectmacro.xml", "RV_5_SelectMacro");
    Shoot(w, "selectmacro", [&] {
        auto* list = w.Find<ui::CListUI>("list_macro");
        for (int i = 1; i <= 4; ++i) {
            auto* row = new ui::CListLabelElementUI;
            row->SetText(Lang("add_macro_text") + std::to_string(i));
            row->SetFixedHeight(22);
            list->Add(row);
        }
        // Items count from 0, so this is the second of the four rows, the one whose name ends in
        // 2.
        list->SelectItem(1, false, false);
        w.Find<ui::COptionUI>("repeat_1")->Selected(true, false);
        w.Find<ui::CEditUI>("edit_loop_time")->SetText("3");
    });
}

TEST_P(Screens, MacroEditorWithSteps) {
    SkinWindow w("RV/RV_5/rv_5_macropage.xml", "RV_5_Macro");
    Shoot(w, "macro", [&] {
        auto* macros = w.Find<ui::CListUI>("rv_5_macro_list");
        for (int i = 1; i <= 3; ++i) {
            auto* row = new ui::CListLabelElementUI;
            row->SetText(Lang("add_macro_text") + std::to_string(i));
            row->SetFixedHeight(22);
            macros->Add(row);
        }
        macros->SelectItem(0, false, false);
        w.Find<ui::CEditUI>("rv_5_macro_name_edit")->SetText(Lang("add_macro_text") + "1");
        auto* steps = w.Find<ui::CListUI>("rv_5_macro_action_list");
        // One row of the step list. With lang set, key is looked up in the language file; without
        // it, key is shown as it stands. The kind chooses the action column: 1 for a press, 2 for
        // a release, 0 for a movement, which shows its two coordinates. The delay is the text of
        // the last column.
        struct Step {
            const char* key;
            bool lang;
            const char* image;
            int kind;
            const char* delay;
        };
        // The image texts used for these rows are listed once more in EveryImageTheSkinsNameLoads.
        // An image added or renamed here has to be changed there as well, since that test finds by
        // itself just the images named in the skin files.
        const Step rows[] = {
            {"key_LCtrl", true, "res='skins/keyboard_key_action.png' dest='5,6,35,24'", 1, "10"},
            {"A", false, "res='skins/keyboard_key_action.png' dest='5,6,35,24'", 1, "85"},
            {"A", false, "res='skins/keyboard_key_action.png' dest='5,6,35,24'", 2, "10"},
            {"key_LCtrl", true, "res='skins/keyboard_key_action.png' dest='5,6,35,24'", 2, "10"},
            {"L_Button", true, "res='skins/mouse.png' dest='2,2,28,28'", 1, "40"},
            {"L_Button", true, "res='skins/mouse.png' dest='2,2,28,28'", 2, "10"},
            {"mouse_move_text", true, "res='skins/move.png' dest='2,2,28,28'", 0, "1"},
        };
        for (const Step& s : rows) {
            ui::CDialogBuilder builder;
            auto* row =
                dynamic_cast<ui::CListContainerElementUI*>(builder.Create("keylistitem.xml"));
            // The cast gives null when the skin could not be built or its root is of another
            // class. The ASSERT then leaves the fill, so the steps after this one are missing from
            // the screenshot and the test fails.
            ASSERT_NE(row, nullptr);
            row->SetFixedHeight(30);
            steps->Add(row);
            // The labels are searched inside the row, not in the window, because each row has
            // labels with these same three names. The casts are not checked at run time: the test
            // below finds a missing control, but the skin has to make all three of them labels.
            auto* key = static_cast<ui::CLabelUI*>(row->FindSubControl("key"));
            auto* action = static_cast<ui::CLabelUI*>(row->FindSubControl("action"));
            auto* delay = static_cast<ui::CLabelUI*>(row->FindSubControl("delay"));
            ASSERT_TRUE(key && action && delay);
            key->SetResourceText(s.lang);
            key->SetText(s.key);
            key->SetBkImage(s.image);
            if (s.kind == 0) {
                // The coordinates are a finished text, so the lookup by key is switched off for
                // this label.
                action->SetResourceText(false);
                action->SetText("X: 120 Y: -40");
            } else {
                action->SetText(s.kind == 1 ? "key_down_action" : "key_up_action");
                action->SetBkImage(s.kind == 1 ? "res='skins/macro_key_down.png' dest='5,6,21,24'"
                                               : "res='skins/macro_key_up.png' dest='5,6,21,24'");
            }
            delay->SetText(s.delay);
        }
        // Row 1 is the press of "A" with the delay 85. The edit panel filled below repeats exactly
        // these two values, so the screenshot shows a panel that belongs to the selected step.
        steps->SelectItem(1, false, false);
        w.Find<ui::CCheckBoxUI>("rv_5_macro_action_edit_check")->SetCheck(true);
        w.Find<ui::CTabLayoutUI>("rv_5_macro_action_edit_tab")->SelectItem(1, false);
        w.Find<ui::CEditUI>("rv_5_macro_action_edit")->SetText("A");
        w.Find<ui::CEditUI>("rv_5_macro_delay_edit")->SetText("85");
    });
}

TEST_P(Screens, MacroEditorMouseEvents) {
    SkinWindow w("RV/RV_5/rv_5_macropage.xml", "RV_5_Macro");
    Shoot(w, "macro_mouse", [&] {
        w.Find<ui::CCheckBoxUI>("rv_5_macro_insert_mouse_btn")->SetCheck(true);
        // The two panels are switched as a pair, one visible and the other hidden, because the
        // check box does not do it in this window.
        w.Find<ui::CControlUI>("rv_5_macro_mouse_event_tab")->SetVisible(true);
        w.Find<ui::CControlUI>("rv_5_macro_name_tab")->SetVisible(false);
        auto* record = w.Find<ui::CCheckBoxUI>("rv_5_macro_record_btn");
        record->SetCheck(true);
        record->SetText("stop_recording_text");
        w.Find<ui::CTabLayoutUI>("rv_5_macro_action_edit_tab")->SelectItem(3, false);
    });
}

// The step edit panel on a mouse-button step, with the longest button name chosen.
TEST_P(Screens, MacroEditorButtonStep) {
    SkinWindow w("RV/RV_5/rv_5_macropage.xml", "RV_5_Macro");
    Shoot(w, "macro_button_step", [&] {
        w.Find<ui::CCheckBoxUI>("rv_5_macro_action_edit_check")->SetCheck(true);
        w.Find<ui::CTabLayoutUI>("rv_5_macro_action_edit_tab")->SelectItem(2, false);
        w.Find<ui::CComboUI>("rv_5_macro_mouse_action_combo")->SelectItem(2, false, false);
        w.Find<ui::CEditUI>("rv_5_macro_mouseaction_delay_edit")->SetText("40");
    });
}

TEST_P(Screens, Menus) {
    SkinWindow owner("main.xml", "Varok Pro Gaming mouse");
    // The menus take the paint manager of this window. It is not shown, since just the menus are
    // pictured.
    ASSERT_NE(owner.Create(0, "", ui::kWsPopup, 0, 0, 0, 800, 572), 0u);
    for (const char* skin : {"RV/RV_5/rv_5_menu.xml", "traymenu.xml"}) {
        // This menu is a local object that Init opens and DestroyMenu closes within each round.
        // MenuChoiceReachesTheOwner uses CreateMenu, whose menus delete themselves.
        ui::CMenuWnd menu;
        ASSERT_TRUE(menu.Init(nullptr, skin, {100, 40}, owner.GetPaintManager()));
        loop_->Pump();
        QMenu* shown = view_.MenuOf(&menu);
        ASSERT_NE(shown, nullptr) << skin;
        const int items = static_cast<int>(shown->actions().size());
        // Qt counts separators among the actions of a menu, so there may be more actions than
        // items.
        EXPECT_GE(items, menu.GetVisibleItemCount()) << skin;
        std::string name = skin;
        // A slash would be taken as a directory in the path of the image. "RV/RV_5/rv_5_menu.xml"
        // becomes "RV_RV_5_rv_5_menu.xml", and the file in English is
        // "menu_RV_RV_5_rv_5_menu.xml_EN.png".
        for (char& ch : name)
            if (ch == '/') ch = '_';
        const std::string path =
            std::string(VAROK_SHOT_DIR) + "menu_" + name + "_" + GetParam() + ".png";
        ASSERT_TRUE(shown->grab().save(QString::fromStdString(path)));
        menu.DestroyMenu();
        loop_->Pump();
    }
}

// The view turns a click into the same call a test makes: the control raises its notification.
TEST_F(QtViewTest, ClickOnAWidgetReachesTheControl) {
    // Keeps each notification as its type and the sender's name, such as
    // "checkclick:check_startup", with an empty name when there is no sender. It is declared
    // before the window and so destroyed after it; the window never outlives its notifier, even
    // when a failed ASSERT leaves the test before RemoveNotifier.
    struct Catcher : ui::INotifyUI {
        std::vector<std::string> seen;
        void Notify(ui::TNotifyUI& msg) override {
            seen.push_back(msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : ""));
        }
    } catcher;
    SkinWindow w("about.xml", "AboutWnd");
    ASSERT_NE(w.Create(0, "", ui::kWsPopup | ui::kWsVisible, ui::kWsExToolWindow, 0, 0, 800, 800),
              0u);
    w.GetPaintManager()->AddNotifier(&catcher);
    w.GetPaintManager()->UpdateNow();
    loop_->Pump();
    auto* box = w.Find<ui::CCheckBoxUI>("check_startup");
    ui::qt::ControlWidget* widget = view_.WidgetOf(box);
    ASSERT_NE(widget, nullptr);
    view_.Activate(box);
    EXPECT_TRUE(box->GetCheck());
    EXPECT_NE(std::find(catcher.seen.begin(), catcher.seen.end(), "checkclick:check_startup"),
              catcher.seen.end());
    w.GetPaintManager()->RemoveNotifier(&catcher);
}

// The desktop minimises and restores a window through its task bar, not through the library:
// the library window must still say what the screen shows, since what runs while it is seen
// (the charging animation) follows it.
TEST_F(QtViewTest, MinimisingByTheDesktopReachesTheLibraryWindow) {
    SkinWindow w("about.xml", "AboutWnd");
    ASSERT_NE(w.Create(0, "", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 400, 300), 0u);
    loop_->Pump();
    QWidget* widget = view_.WindowWidgetOf(&w);
    ASSERT_NE(widget, nullptr);
    // Called on the Qt widget and not on the library window, so the change arrives from outside,
    // as it does from a task bar.
    widget->showMinimized();
    loop_->Pump();
    EXPECT_TRUE(w.IsMinimized());
    widget->showNormal();
    loop_->Pump();
    EXPECT_FALSE(w.IsMinimized());
}

// On Qt's loop a modal run returns the result its window closed with, and the other windows'
// messages and due timers are handled meanwhile.
TEST_F(QtViewTest, ModalRunOnTheQtLoop) {
    SkinWindow main("main.xml", "Varok Pro Gaming mouse");
    ASSERT_NE(main.Create(0, "", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 572), 0u);
    struct Ticker : os::MessageTarget {
        int ticks = 0;
        // Counts timer messages and ignores the rest.
        os::LResult HandleMessage(std::uint32_t m, os::WParam, os::LParam) override {
            if (m == os::kMsgTimer) ++ticks;
            return 0;
        }
    } ticker;
    // The handle is made on the queue of the Qt loop, so that this loop delivers its timer
    // messages, also while the modal run below goes on.
    const os::WindowHandle tick = os::CreateWindowHandle(&ticker, loop_->Queue());
    SkinWindow box("msg.xml", "MsgWnd");
    ASSERT_NE(box.Create(main, "", ui::kUiWndStyleDialog, ui::kWsExToolWindow, 0, 0, 800, 800), 0u);
    // ShowModal blocks, so what has to happen during it is set up beforehand: the timer first
    // fires when a loop runs, which is inside ShowModal. The click on "btn_ok" is put off by a
    // second timer, so that the posted message and the due timer get their turn before the box
    // closes.
    QTimer::singleShot(0, [&] {
        main.PostMessage(ui::kMsgUser + 100);
        os::SetTimer(tick, 7, 0);
        QTimer::singleShot(0,
                           [&] { view_.Activate(box.GetPaintManager()->FindControl("btn_ok")); });
    });
    // The 1 is what SkinWindow::OnClick gives to Close for "btn_ok"; the cancel button would give
    // 0.
    EXPECT_EQ(box.ShowModal(), 1);
    EXPECT_EQ(main.customSeen, 1);
    // The number of ticks is open upwards, since the timer goes on until it is killed below.
    EXPECT_GE(ticker.ticks, 1);
    // The handle refers to the local ticker, so the timer and the handle have to go before the
    // test returns.
    os::KillTimer(tick, 7);
    os::DestroyWindowHandle(tick);
}

// A window that a modal dialog blocks takes no input but looks as it did: the number badges
// and the accent buttons keep their dark text on the accent colour. A control that is itself
// disabled still shows it.
TEST_F(QtViewTest, AWindowBlockedByAModalPaintsAsItDid) {
    SkinWindow main("main.xml", "Varok Pro Gaming mouse");
    ASSERT_NE(main.Create(0, "", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 572), 0u);
    main.Find<ui::CTabLayoutUI>("device_tab_switch")->SelectItem(5, false);
    g_session->Settle();
    QWidget* shown = view_.WindowWidgetOf(&main);
    ASSERT_NE(shown, nullptr);
    // A grab of this one widget holds its own contents, so the message box lying over the window
    // does not appear in the later picture and the two can be compared pixel by pixel.
    const QImage before = shown->grab().toImage();
    SkinWindow box("msg.xml", "MsgWnd");
    ASSERT_NE(box.Create(main, "", ui::kUiWndStyleDialog, ui::kWsExToolWindow, 0, 0, 800, 800), 0u);
    // Stays null until the timer below has run. The ASSERT after the modal run relies on that to
    // tell a picture that was never taken from one that differs.
    QImage during;
    QTimer::singleShot(0, [&] {
        during = shown->grab().toImage();
        view_.Activate(box.GetPaintManager()->FindControl("btn_ok"));
    });
    EXPECT_EQ(box.ShowModal(), 1);
    ASSERT_FALSE(during.isNull());
    EXPECT_TRUE(during == before);

    // The counterpart of the comparison above: a disabled button does change the picture, which
    // shows that the grabs would have revealed a window painted as disabled.
    main.Find<ui::CControlUI>("rv_5_apply_btn")->SetEnabled(false);
    g_session->Settle();
    EXPECT_FALSE(shown->grab().toImage() == before);
}

// A choice in the shown menu reaches the owner window as the menu message with the item's
// name, and the menu goes away; closing the menu without a choice sends nothing.
TEST_F(QtViewTest, MenuChoiceReachesTheOwner) {
    SkinWindow owner("main.xml", "Varok Pro Gaming mouse");
    ASSERT_NE(owner.Create(0, "", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 572), 0u);
    ui::CMenuWnd* menu = ui::CMenuWnd::CreateMenu(nullptr, "RV/RV_5/rv_5_menu.xml", {200, 100},
                                                  owner.GetPaintManager());
    ASSERT_NE(menu, nullptr);
    g_session->Settle();
    QMenu* shown = view_.MenuOf(menu);
    ASSERT_NE(shown, nullptr);
    QAction* choice = nullptr;
    for (QAction* a : shown->actions()) {
        // The item is found by the text that the user reads, while the message to the owner is
        // checked by the item's name, "rv_5_media_stop". So the test also covers the way from the
        // one to the other.
        if (a->text().toStdString() == Lang("media_stop_text")) choice = a;
    }
    ASSERT_NE(choice, nullptr);
    choice->trigger();
    // Triggering an action from code does not close a menu as a click would, so the menu is hidden
    // by hand.
    shown->hide();
    g_session->Settle();
    EXPECT_EQ(owner.menuCommands, std::vector<std::string>{"rv_5_media_stop"});
    EXPECT_EQ(view_.MenuOf(menu), nullptr);  // the menu deleted itself

    ui::CMenuWnd* again =
        ui::CMenuWnd::CreateMenu(nullptr, "traymenu.xml", {200, 100}, owner.GetPaintManager());
    ASSERT_NE(again, nullptr);
    g_session->Settle();
    ASSERT_NE(view_.MenuOf(again), nullptr);
    view_.MenuOf(again)->hide();
    g_session->Settle();
    EXPECT_EQ(view_.MenuOf(again), nullptr);
    // Still the one command of the first menu; the second was hidden without a choice and added
    // none.
    EXPECT_EQ(owner.menuCommands.size(), 1u);
}

// Every image a skin names, and those the macro editor gives its step rows, is there and loads.
TEST_F(QtViewTest, EveryImageTheSkinsNameLoads) {
    // Starts with the images that no skin file has to name: those of the macro steps, spelled as
    // in MacroEditorWithSteps, and the two icons. The search below adds what it finds in the
    // skins.
    std::vector<std::string> images = {"res='skins/mouse.png' dest='2,2,28,28'",
                                       "res='skins/keyboard_key_action.png' dest='5,6,35,24'",
                                       "res='skins/move.png' dest='2,2,28,28'",
                                       "res='skins/macro_key_up.png' dest='5,6,21,24'",
                                       "res='skins/macro_key_down.png' dest='5,6,21,24'",
                                       "icon.png",
                                       "icon.svg"};
    // Finds attributes whose name ends in "image", or is "icon", and keeps the value:
    // bkimage="a.png" gives "a.png" as the second capture. The raw string needs its own delimiter,
    // because the pattern contains a closing bracket followed by a quote, which would end a plain
    // one.
    const QRegularExpression attr(QStringLiteral(R"re((\w*image|icon)="([^"]*)")re"));
    QDirIterator it(QStringLiteral(VAROK_RES_DIR), {QStringLiteral("*.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int skins = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ++skins;
        // An attribute written inside the value of another one has its quotes as entities. Turned
        // into real quotes, value="bkimage=&quot;a.png&quot;" contains bkimage="a.png", which the
        // same pattern finds.
        const QString text = QString::fromUtf8(file.readAll())
                                 .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        for (auto m = attr.globalMatch(text); m.hasNext();)
            images.push_back(m.next().captured(2).toStdString());
    }
    // The lower bounds guard against a wrong or empty directory, where the loop above would find
    // nothing and the test would pass on the seven fixed entries alone.
    EXPECT_GE(skins, 14);
    EXPECT_GE(images.size(), 40u);
    for (const std::string& spec : images) {
        // An empty value names no image either, and the test for it has to come first, before the
        // first character is read.
        if (spec.empty() || spec[0] == '#') continue;  // a colour
        const ui::qt::ImageAttr image = SkinLook::Image(spec);
        ASSERT_FALSE(image.file.isEmpty()) << spec;
        if (image.file.endsWith(QStringLiteral(".svg"))) {
            // Of a vector image just the presence of the file is checked; the other formats have
            // to be decoded into a pixmap as well.
            EXPECT_TRUE(QFile::exists(image.file)) << spec;
        } else {
            EXPECT_FALSE(SkinLook::Pixmap(image.file).isNull()) << spec;
        }
    }
}

// An image read ahead on the reading thread is the image a read of its own gives; a file whose
// suffix names another format still loads, and a missing one stays missing.
TEST_F(QtViewTest, ImagesReadAheadOrMisnamedLoadAsTheirFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The macro is joined to the name by the compiler, so it has to be a string literal.
    const QString source = QStringLiteral(VAROK_RES_DIR "skins/mouse.png");
    // Images in different formats never compare as equal in Qt, whatever their pixels, so both
    // sides of the later comparison are converted to the same one.
    const QImage expected = QImage(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString ahead = dir.filePath(QStringLiteral("ahead.png"));
    const QString misnamed = dir.filePath(QStringLiteral("misnamed.jpg"));
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    ASSERT_TRUE(QFile::copy(source, ahead));
    // The contents stay PNG while the name says JPEG.
    ASSERT_TRUE(QFile::copy(source, misnamed));
    // The list names one file twice and one that does not exist; neither may spoil the other. The
    // misnamed file is left out on purpose of the comparison: it is loaded by a read of its own.
    SkinLook::ReadAhead({ahead, missing, ahead});
    for (const QString& file : {ahead, misnamed}) {
        EXPECT_EQ(
            SkinLook::Pixmap(file).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            expected)
            << file.toStdString();
    }
    EXPECT_TRUE(SkinLook::Pixmap(missing).isNull());
}

// Real mouse and key events on the widgets reach the controls as the user's actions: a click
// toggles a check box, typing edits the text with one "textchanged" per change and Enter
// raises "return", a click on a slider's groove reports the value there.
TEST_F(QtViewTest, MouseAndKeysOnTheWidgets) {
    struct Catcher : ui::INotifyUI {
        std::vector<std::string> seen;
        void Notify(ui::TNotifyUI& msg) override {
            seen.push_back(msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : ""));
        }
        int Count(const std::string& what) const {
            return static_cast<int>(std::count(seen.begin(), seen.end(), what));
        }
    } catcher;
    SkinWindow w("main.xml", "Varok Pro Gaming mouse");
    ASSERT_NE(w.Create(0, "", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 572), 0u);
    FillMainPage(w, false);
    // Added after the fill, so that the counts below begin with the first click. They run on
    // through the whole test: a step inserted further up can change a number expected further
    // down.
    w.GetPaintManager()->AddNotifier(&catcher);
    g_session->Settle();
    w.GetPaintManager()->UpdateNow();
    // The clicks below go to positions inside the widgets, so the widgets must have taken over the
    // layout before the first one.
    g_session->Settle();

    auto* startup = w.Find<ui::CCheckBoxUI>("check_startup");
    QTest::mouseClick(view_.WidgetOf(startup), Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(startup->GetCheck());
    EXPECT_EQ(catcher.Count("checkclick:check_startup"), 1);

    auto* edit = w.Find<ui::CEditUI>("rv_5_edit_dpi_3");
    QLineEdit* line = view_.WidgetOf(edit)->LineEdit();
    ASSERT_NE(line, nullptr);
    line->window()->activateWindow();
    // Asking for activation may have no effect at once, or none on a platform without a window
    // manager. This sets the active window directly; without one, the field would not get the
    // focus and its events.
    QApplication::setActiveWindow(line->window());
    QTest::mouseClick(line, Qt::LeftButton);
    line->selectAll();
    QTest::keyClicks(line, "1234");
    EXPECT_EQ(edit->GetText(), "1234");
    // The first key replaces the selected text in a single change, so the edit goes through "1",
    // "12", "123" and "1234": four changes, with none for an emptied field.
    EXPECT_EQ(catcher.Count("textchanged:rv_5_edit_dpi_3"), 4);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(catcher.Count("return:rv_5_edit_dpi_3"), 1);
    // The library's own change of the text shows in the field.
    edit->SetText("1200");
    EXPECT_EQ(line->text().toStdString(), "1200");
    // Typing inside the text leaves the caret behind the typed character, not at the end.
    edit->SetText("100");
    line->setCursorPosition(1);
    QTest::keyClicks(line, "57");
    // With the caret after the 1 of "100", the 5 gives "1500" and the 7 gives "15700". The caret
    // has moved on by two, from 1 to 3; were it put at the end after each change, the 7 would have
    // landed last.
    EXPECT_EQ(edit->GetText(), "15700");
    EXPECT_EQ(line->cursorPosition(), 3);
    EXPECT_EQ(edit->GetCaretPos(), 3);
    // The field's own context menu takes the focus for a while; the editing goes on.
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    // The focus events are sent by hand, as no real menu is opened. Their reason, a popup, is what
    // marks this loss of focus as a passing one.
    QApplication::sendEvent(line, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(line, &in);
    EXPECT_EQ(catcher.Count("killfocus:rv_5_edit_dpi_3"), 0);
    // Still the one from the click that began the editing; coming back from the menu raises no
    // second one.
    EXPECT_EQ(catcher.Count("setfocus:rv_5_edit_dpi_3"), 1);
    // A click on a label beside it ends the editing: the edit raises "killfocus".
    ASSERT_TRUE(edit->IsFocused());
    QTest::mouseClick(view_.WidgetOf(w.Find<ui::CLabelUI>("rv_5_label_dpi_3")), Qt::LeftButton);
    EXPECT_FALSE(edit->IsFocused());
    EXPECT_EQ(catcher.Count("killfocus:rv_5_edit_dpi_3"), 1);
    // A field that takes numbers only takes no letters from the keyboard.
    auto* numbers = w.Find<ui::CEditUI>("rv_5_edit_dpi_4");
    ASSERT_TRUE(numbers->IsNumberOnly());
    QLineEdit* numbersLine = view_.WidgetOf(numbers)->LineEdit();
    QTest::mouseClick(numbersLine, Qt::LeftButton);
    numbersLine->selectAll();
    QTest::keyClicks(numbersLine, "1a2");
    // The letter is dropped without a change, so the edit goes from "1" to "12" and raises two
    // notifications for three keys.
    EXPECT_EQ(numbers->GetText(), "12");
    EXPECT_EQ(catcher.Count("textchanged:rv_5_edit_dpi_4"), 2);

    auto* slider = w.Find<ui::CSliderUI>("rv_5_slider_brightness");
    ui::qt::ControlWidget* sw = view_.WidgetOf(slider);
    // The last pixel column of the widget, at half its height. A click there has to give the very
    // end of the range, not a value just short of it.
    QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(sw->width() - 1, sw->height() / 2));
    EXPECT_EQ(slider->GetValue(), slider->GetMaxValue());
    EXPECT_EQ(catcher.Count("valuechanged:rv_5_slider_brightness"), 1);

    auto* column = w.Find<ui::CContainerUI>("rv_5_ver_setting");
    // Without anything to scroll, the wheel below could not move the column and its check would
    // fail for the wrong reason.
    ASSERT_GT(column->GetScrollRange(), 0);
    // The angle is given in eighths of a degree; -120 is one notch of a common wheel towards the
    // user, which scrolls down.
    QWheelEvent wheel(QPointF(20, 20), view_.WidgetOf(column)->mapToGlobal(QPointF(20, 20)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(view_.WidgetOf(column), &wheel);
    EXPECT_GT(column->GetScrollPos(), 0);

    auto* option = w.Find<ui::COptionUI>("rv_5_option_dpi_step_5");
    QTest::mouseClick(view_.WidgetOf(option), Qt::LeftButton);
    EXPECT_TRUE(option->IsSelected());
    // Stage 2 was selected by FillMainPage, so this shows that the options of the group exclude
    // one another.
    EXPECT_FALSE(w.Find<ui::COptionUI>("rv_5_option_dpi_step_2")->IsSelected());
    EXPECT_EQ(catcher.Count("selectchanged:rv_5_option_dpi_step_5"), 1);
    w.GetPaintManager()->RemoveNotifier(&catcher);
}

// A window that becomes active gives no edit the focus by itself: an edit gets it, and raises
// "setfocus" (the shortcut editor installs its keyboard hook then), only when the user clicks
// it.
TEST_F(QtViewTest, AnEditTakesTheFocusOnlyWhenClicked) {
    struct Catcher : ui::INotifyUI {
        std::vector<std::string> seen;
        void Notify(ui::TNotifyUI& msg) override {
            // Keeps just the names of controls that got the focus; other notifications are
            // ignored, so an empty list means that no control raised "setfocus".
            if (msg.sType == ui::kNotifySetFocus) seen.push_back(msg.pSender->GetName());
        }
    } catcher;
    SkinWindow w("shortcut.xml", "ShortcutWnd");
    ASSERT_NE(w.Create(0, "", ui::kWsPopup | ui::kWsVisible, ui::kWsExToolWindow, 0, 0, 800, 800),
              0u);
    // Added before the window is activated below, so a focus given by the activation itself would
    // be caught.
    w.GetPaintManager()->AddNotifier(&catcher);
    g_session->Settle();
    auto* edit = w.Find<ui::CEditUI>("edit_key");
    QLineEdit* line = view_.WidgetOf(edit)->LineEdit();
    ASSERT_NE(line, nullptr);
    QWidget* top = line->window();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    g_session->Settle();
    // In an inactive window no field would have the focus anyway, so the three checks that follow
    // mean something only once this holds.
    ASSERT_TRUE(top->isActiveWindow());
    EXPECT_FALSE(edit->IsFocused());
    EXPECT_FALSE(line->hasFocus());
    EXPECT_TRUE(catcher.seen.empty());

    QTest::mouseClick(line, Qt::LeftButton);
    g_session->Settle();
    EXPECT_TRUE(edit->IsFocused());
    // Compares the whole list, so a second "setfocus" from the one click would fail as well.
    EXPECT_EQ(catcher.seen, std::vector<std::string>{"edit_key"});
    w.GetPaintManager()->RemoveNotifier(&catcher);
}

// The settings column shows its scroll bar from the moment its content is taller than its view,
// without waiting for a hover or a scroll, and hides it once everything fits. On screen the bar
// is a dark handle on the window's own background.
TEST_F(QtViewTest, ScrollBarShowsWheneverTheColumnOverflows) {
    SkinWindow w("main.xml", "Varok Pro Gaming mouse");
    ASSERT_NE(w.Create(0, "", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 572), 0u);
    FillMainPage(w, false);
    auto* column = w.Find<ui::CContainerUI>("rv_5_ver_setting");
    ui::qt::ControlWidget* widget = view_.WidgetOf(column);
    ASSERT_NE(widget, nullptr);
    QScrollBar* bar = widget->ScrollBar();
    ASSERT_NE(bar, nullptr);
    // The strip of the bar in the window's screenshot: a list of pixels from top to bottom.
    auto strip = [&](const char* file) {
        const std::string path = std::string(VAROK_SHOT_DIR) + file;
        EXPECT_TRUE(view_.RenderToPng(&w, path));
        const QImage shot(QString::fromStdString(path));
        // Picks a column of pixels near the right edge of the widget, where the bar lies: with a
        // width of 300 it is x = 296. The point is mapped to the window, because the screenshot
        // shows the whole window.
        const QPoint top = widget->mapTo(widget->window(), QPoint(widget->width() - 4, 0));
        std::vector<QColor> pixels;
        for (int y = top.y(); y < top.y() + widget->height(); ++y)
            pixels.push_back(shot.pixelColor(top.x(), y));
        return pixels;
    };

    // Laid out by the window's own posted update, as the program is: no UpdateNow before the
    // checks, which look at the widgets before any screenshot brings them up to date.
    for (const bool open : {true, false, true}) {
        // The order open, closed, open checks that the bar is there at first, goes away and also
        // comes back.
        SCOPED_TRACE(open ? "sections open" : "sections closed");
        for (const char* section : {"rv_5_ver_dpi", "rv_5_ver_light"})
            w.Find<ui::CControlUI>(section)->SetVisible(open);
        g_session->Settle();
        // Makes sure that the two sections really decide whether the column overflows; otherwise
        // the checks of the bar would test the wrong state.
        ASSERT_EQ(column->GetScrollRange() > 0, open);
        // Asked relative to the column's widget, so the answer is about the bar itself and not
        // about whether the window around it is visible.
        EXPECT_EQ(bar->isVisibleTo(widget), open);
        EXPECT_EQ(bar->maximum(), column->GetScrollRange());
        // In Qt the right edge of a rectangle is its left plus its width minus 1, so this means
        // that the bar ends flush with the widget.
        EXPECT_EQ(bar->geometry().right(), widget->width() - 1);

        const std::vector<QColor> pixels = strip(open ? "column_overflows.png" : "column_fits.png");
        // The column has not been scrolled, so the handle stands at the top and the lowest pixel
        // shows the background. A scroll to the end before this point would turn the comparison
        // round.
        const QColor background = pixels.back();
        const auto handle = std::find_if(pixels.begin(), pixels.end(),
                                         [&](const QColor& c) { return c != background; });
        if (open) {
            ASSERT_NE(handle, pixels.end()) << "no handle on screen";
            EXPECT_LT(handle->lightness(), 96) << handle->name().toStdString();
            // Lightness runs from 0 to 255. The handle must be dark, below 96, and yet at least 17
            // lighter than the background, or it could not be told from it.
            EXPECT_GT(handle->lightness(), background.lightness() + 16);
        } else {
            // The text after the check is evaluated just when the check fails, so the iterator is
            // not read when it is the end of the list.
            EXPECT_EQ(handle, pixels.end()) << handle->name().toStdString();
        }
    }
}

// The values must be names of files in "lan/". They also become the last part of the test names,
// as in "Languages/Screens.AboutWindow/EN", so they have to be distinct and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Languages, Screens, ::testing::Values("EN", "PL", "CN", "YUENAN"),
                         [](const auto& info) { return info.param; });

}  // namespace

// The program's file dialogs on Qt's: modal to the request's window, with its filter and
// default extension; Cancel is no answer.
TEST_F(QtViewTest, FileDialogsAnswerWithTheChosenPath) {
    SkinWindow owner("main.xml", "Varok Pro Gaming mouse");
    ASSERT_NE(owner.Create(0, "", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 572), 0u);
    const QString folder = QDir::tempPath();
    ui::qt::CQtFileDialog files(view_);
    struct Case {
        bool save;
        const char* typed;  // nullptr: cancel
        std::optional<std::string> answer;
    };
    // The name is typed without an ending and has to come back with ".pro", the default extension
    // passed in the request below. A cancelled dialog gives an empty answer, for saving and for
    // opening alike.
    const Case cases[] = {
        {true, "export", (folder + "/export.pro").toStdString()},
        {true, nullptr, std::nullopt},
        {false, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed != nullptr ? c.typed : "cancel");
        QStringList seenFilters;
        QWidget* seenParent = nullptr;
        // Run blocks until the dialog closes, so the user's part is queued beforehand and is
        // carried out by the dialog's own loop. What is to be checked about the dialog is copied
        // out here, to be compared after Run has returned.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seenFilters = dialog->nameFilters();
            seenParent = dialog->parentWidget();
            if (c.typed == nullptr) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(folder);
            dialog->selectFile(QString::fromLatin1(c.typed));
            // In QFileDialog accept is protected, while in QDialog it is public. The call through
            // the base class is virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
        const os::FileFilter filter{"Profile File", "*.pro;*.PRO"};
        const os::FileDialogRequest request =
            c.save ? os::SaveFileRequest(owner, filter, "pro") : os::OpenFileRequest(owner, filter);
        EXPECT_EQ(files.Run(request), c.answer);
        // The request separates its patterns with a semicolon; Qt expects them in brackets with
        // spaces between, after the description.
        EXPECT_EQ(seenFilters, QStringList{"Profile File (*.pro *.PRO)"});
        EXPECT_EQ(seenParent, view_.WindowWidgetOf(&owner));
    }
}

// The owner's window goes while the dialog runs (its widget deletes the dialog with itself), or
// CancelOpen closes the dialog as the user's Cancel would: either way no answer.
TEST_F(QtViewTest, AFileDialogEndsWithItsOwnerOrWhenCancelled) {
    // One object serves both rounds, so the second also shows that the dialog lost with its owner
    // in the first leaves nothing behind that would hinder a new one.
    ui::qt::CQtFileDialog files(view_);
    for (const bool ownerGoes : {true, false}) {
        SCOPED_TRACE(ownerGoes ? "owner destroyed" : "cancelled");
        SkinWindow owner("main.xml", "Varok Pro Gaming mouse");
        ASSERT_NE(owner.Create(0, "", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 572), 0u);
        bool running = false;
        QTimer::singleShot(0, [&] {
            if (ownerGoes) {
                owner.DestroyWindow();
            } else {
                // True because a dialog is running at this moment; after Run has returned, the
                // same call answers false.
                running = files.CancelOpen();
            }
        });
        EXPECT_EQ(files.Run(os::OpenFileRequest(owner, {"Profile File", "*.pro"})), std::nullopt);
        // In the round where the owner goes, CancelOpen is not called inside the timer and running
        // keeps its false; in the other round it must have become true.
        EXPECT_EQ(running, !ownerGoes);
        EXPECT_FALSE(files.CancelOpen()) << "nothing runs any more";
    }
}
