// SPDX-License-Identifier: MIT
#include <filesystem>
#include <functional>

#include "app/about_wnd.h"
#include "os/app_settings.h"
#include "tests/app/app_fixture.h"
#include "ui/check_box_ui.h"
#include "ui/msg_wnd.h"

namespace app_test {
namespace {

class AboutTest : public AppFixture {
  protected:
    // Opens the About window from "about_btn" and runs `steps` one per idle round while it is
    // open (each gets its paint manager); after the last step "exit" closes it.
    void RunAbout(std::vector<std::function<void(ui::CPaintManagerUI&)>> steps) {
        std::size_t next = 0;
        bool closed = false;
        loop_->SetIdleHandler([&](int depth) {
            ui::CWindowWnd* about = window_->AboutWindow();
            if (depth != 1 || about == nullptr || closed) return false;
            ui::CPaintManagerUI& pm = *about->GetPaintManager();
            if (next < steps.size()) {
                steps[next++](pm);
            } else {
                closed = true;
                EXPECT_TRUE(pm.FindControl("exit")->Activate());
            }
            return true;
        });
        ASSERT_TRUE(Find("about_btn")->Activate());
        loop_->SetIdleHandler(nullptr);
        EXPECT_TRUE(closed);
        EXPECT_EQ(next, steps.size());
        EXPECT_EQ(window_->AboutWindow(), nullptr);
    }
};

TEST(AboutVersion, EachPartIsTakenModulo256) {
    struct Case {
        std::uint32_t ms, ls;
        const char* shown;
    };
    const Case cases[] = {
        {1u << 16, 1, "1.0.0.1"},
        {(1u << 16) | 300, 0, "1.44.0.0"},
        {300u << 16, (300u << 16) | 256, "44.0.44.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::CAboutWnd::FormatVersion(c.ms, c.ls), c.shown) << c.shown;
}

TEST_F(AboutTest, OpensWithTheRememberedSettingsAndTheVersion) {
    struct Case {
        const char* config;
        int selection;
        bool startup;
        bool feedback;
    };
    const Case cases[] = {
        // Feedback absent: -1, shown ticked.
        {"[SETTING]\nlanId=2\nStartup=0\n", 1, false, true},
        // No language: English is in force and selected; a Startup above 1 counts as on.
        {"[SETTING]\nStartup=5\nFeedback=0\n", 1, true, false},
        {"[SETTING]\nlanId=3\nStartup=1\nFeedback=1\n", 2, true, true},
        {"[SETTING]\nlanId=1\nFeedback=0\n", 0, false, false},
        {"[SETTING]\nlanId=4\n", 3, false, true},
        {"[SETTING]\nlanId=9\n", 1, false, true},  // an unknown id: English
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        WriteConfig(c.config);
        Start();
        RunAbout({[&c](ui::CPaintManagerUI& pm) {
            EXPECT_EQ(pm.FindControl<ui::CComboUI>("combo_lan")->GetCurSel(), c.selection);
            EXPECT_EQ(pm.FindControl<ui::CCheckBoxUI>("check_startup")->GetCheck(), c.startup);
            EXPECT_EQ(pm.FindControl<ui::CCheckBoxUI>("check_window_feedback")->GetCheck(),
                      c.feedback);
            const app::VersionInfo v = app::CAboutWnd::ProgramVersion();
            EXPECT_EQ(pm.FindControl("version")->GetText(),
                      app::CAboutWnd::FormatVersion(v.ms, v.ls));
        }});
        // The window's end posts the quit message, which would end the next modal run at
        // once: the next case gets a loop of its own.
        window_.reset();
        loop_->RunUntilIdle();
        loop_ = std::make_unique<ui::CManualEventLoop>(clock_);
    }
}

// Every item of either combo puts in force the language its label names, at once and for
// good (the About window and the main window agree), and the other window's combo shows it.
TEST_F(AboutTest, EachLanguageItemIsInForceAndShowsInTheOtherWindow) {
    Start();
    ui::CResourceManager* resources = ui::CResourceManager::GetInstance();
    auto* mainCombo = Find<ui::CComboUI>("combo_lan");
    const int items = mainCombo->GetCount();
    ASSERT_EQ(items, 4);
    // English shows at start; each choice differs from the one before, so each raises its
    // notification.
    for (int item = 0; item < items; ++item) {
        SCOPED_TRACE("chosen in the About window: item " + std::to_string(item));
        const std::string label = mainCombo->GetItemAt(item)->GetText();
        RunAbout({
            [&](ui::CPaintManagerUI& pm) {
                auto* combo = pm.FindControl<ui::CComboUI>("combo_lan");
                ASSERT_EQ(combo->GetItemAt(item)->GetText(), label);
                combo->SelectItem(item, false, true);
                EXPECT_EQ(resources->GetLanguageName(), label);
                EXPECT_EQ(pm.FindControl("check_startup")->GetText(),
                          resources->GetText("startup_text"));
            },
            [&](ui::CPaintManagerUI& pm) {
                // The main window has applied the message while this window is open.
                EXPECT_EQ(resources->GetLanguageName(), label);
                EXPECT_EQ(pm.FindControl("check_startup")->GetText(),
                          resources->GetText("startup_text"));
                EXPECT_EQ(mainCombo->GetCurSel(), item);
            },
        });
        EXPECT_EQ(resources->GetLanguageName(), label);
        EXPECT_EQ(window_->Settings().lanId, item + 1);
        EXPECT_NE(ReadConfig().find("lanId=" + std::to_string(item + 1)), std::string::npos);
    }
    for (int item = 0; item < items; ++item) {
        SCOPED_TRACE("chosen in the main window: item " + std::to_string(item));
        mainCombo->SelectItem(item, false, true);
        loop_->RunUntilIdle();
        EXPECT_EQ(resources->GetLanguageName(), mainCombo->GetItemAt(item)->GetText());
        RunAbout({[&](ui::CPaintManagerUI& pm) {
            EXPECT_EQ(pm.FindControl<ui::CComboUI>("combo_lan")->GetCurSel(), item);
        }});
    }
}

// Unticking and ticking "check_startup" in the About window change the autostart entry at
// once, before the About window closes, and the main window's box follows each change.
TEST_F(AboutTest, StartupChosenInTheAboutTakesEffectAtOnceAndShowsInTheMainWindow) {
    app::CMainWnd::Options options = Options();
    ASSERT_TRUE(os::AppSettings(options.settings).EnableAutostart());
    ASSERT_TRUE(std::filesystem::exists(AutostartEntry()));
    Start(options);
    EXPECT_EQ(window_->Settings().startup, 1);  // reconciled with the entry
    auto* mainBox = Find<ui::CCheckBoxUI>("check_startup");
    ASSERT_NE(mainBox, nullptr);
    EXPECT_TRUE(mainBox->GetCheck());
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "unticked in the About" : "ticked in the About");
        RunAbout({
            [&](ui::CPaintManagerUI& pm) {
                EXPECT_EQ(pm.FindControl<ui::CCheckBoxUI>("check_startup")->GetCheck(), before);
                EXPECT_TRUE(pm.FindControl("check_startup")->Activate());
            },
            [&](ui::CPaintManagerUI&) {
                EXPECT_EQ(std::filesystem::exists(AutostartEntry()), !before);
                EXPECT_NE(ReadConfig().find(before ? "Startup=0" : "Startup=1"), std::string::npos);
                EXPECT_EQ(mainBox->GetCheck(), !before);
            },
        });
        EXPECT_EQ(window_->Settings().startup, before ? 0 : 1);
        EXPECT_EQ(mainBox->GetCheck(), !before);
    }
}

TEST_F(AboutTest, StartupTickedInTheMainWindowShowsTickedInTheAbout) {
    Start();
    ASSERT_TRUE(Find("check_startup")->Activate());
    loop_->RunUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(AutostartEntry()));
    EXPECT_NE(ReadConfig().find("Startup=1"), std::string::npos);
    RunAbout({[](ui::CPaintManagerUI& pm) {
        EXPECT_TRUE(pm.FindControl<ui::CCheckBoxUI>("check_startup")->GetCheck());
        // Feedback: unticking stores 0 and the main window remembers it.
        EXPECT_TRUE(pm.FindControl("check_window_feedback")->Activate());
    }});
    EXPECT_EQ(window_->Settings().feedback, 0);
    EXPECT_NE(ReadConfig().find("Feedback=0"), std::string::npos);
}

TEST_F(AboutTest, MessageBoxResultIsTheButton) {
    Start();
    for (const auto& [button, result] : {std::pair{"btn_ok", 1}, std::pair{"btn_cancel", 0}}) {
        SCOPED_TRACE(button);
        std::string title, message;
        loop_->SetIdleHandler([&, button = std::string(button)](int depth) {
            if (depth != 1) return false;
            ui::CWindowWnd* box = nullptr;
            for (ui::CPaintManagerUI* pm : ui::CPaintManagerUI::GetPaintManagers()) {
                ui::CWindowWnd* w = ui::CWindowWnd::FromHandle(pm->GetPaintWindow());
                if (w != nullptr && std::string(w->GetWindowClassName()) == "MsgWnd") box = w;
            }
            if (box == nullptr) return false;
            title = box->GetPaintManager()->FindControl("warning_title")->GetText();
            message = box->GetPaintManager()->FindControl("warning")->GetText();
            return box->GetPaintManager()->FindControl(button)->Activate();
        });
        EXPECT_EQ(ui::CMsgWnd::Ask(window_->GetHWND(), "warning_title_text", "delete_profile_text"),
                  result);
        loop_->SetIdleHandler(nullptr);
        EXPECT_EQ(title, ui::CResourceManager::GetInstance()->GetText("warning_title_text"));
        EXPECT_EQ(message, ui::CResourceManager::GetInstance()->GetText("delete_profile_text"));
        EXPECT_NE(title, "warning_title_text");
    }
}

// A notice's detail (names the program made) shows beneath the message, as it is, and the box
// grows by its rows so that the message keeps its room.
TEST_F(AboutTest, ANoticeShowsItsDetailBeneathTheMessage) {
    Start();
    struct Seen {
        bool shown = false;
        std::string text;
        int height = 0;
    };
    auto run = [&](const std::string& detail) {
        Seen seen;
        loop_->SetIdleHandler([&](int depth) {
            auto* box = dynamic_cast<ui::CMsgWnd*>(ui::CWindowWnd::CurrentModal());
            if (depth != 1 || box == nullptr) return false;
            const ui::CControlUI* shown = box->GetPaintManager()->FindControl("warning_detail");
            seen = {shown->IsVisible(), shown->GetText(), box->GetWindowRect().Height()};
            return box->GetPaintManager()->FindControl("btn_ok")->Activate();
        });
        ui::CMsgWnd::Ask(window_->GetHWND(), "warning_title_text", "macro_buttons_reset_text",
                         detail);
        loop_->SetIdleHandler(nullptr);
        return seen;
    };
    const Seen plain = run("");
    EXPECT_FALSE(plain.shown);
    const std::string detail = "Buttons 2, 5\nGaming: Buttons 3";
    const Seen with = run(detail);
    EXPECT_TRUE(with.shown);
    EXPECT_EQ(with.text, detail);
    EXPECT_GE(with.height, plain.height + ui::CMsgWnd::DetailHeight(detail));
    EXPECT_GT(ui::CMsgWnd::DetailHeight(detail), ui::CMsgWnd::DetailHeight("Buttons 2, 5"));
}

}  // namespace
}  // namespace app_test
