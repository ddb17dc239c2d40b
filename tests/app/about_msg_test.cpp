#include <filesystem>
#include <functional>

#include "app/about_wnd.h"
#include "app/msg_wnd.h"
#include "os/app_settings.h"
#include "tests/app/app_fixture.h"

namespace app_test {
namespace {

std::string LanguageText(const std::string& file, const std::string& key) {
    std::map<std::string, std::string> texts;
    ui::CResourceManager::ReadLanguageFile(std::string(VAROK_RES_DIR) + file, texts);
    return texts[key];
}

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
        // No language: nothing selected; a Startup above 1 counts as on.
        {"[SETTING]\nStartup=5\nFeedback=0\n", -1, true, false},
        {"[SETTING]\nlanId=3\nStartup=1\nFeedback=1\n", 2, true, true},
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

TEST_F(AboutTest, ThirdLanguageEndsWithPolishInForce) {
    Start();
    RunAbout({
        [](ui::CPaintManagerUI& pm) {
            pm.FindControl<ui::CComboUI>("combo_lan")->SelectItem(2, false, true);
            // The About window's own map first, until the main window has the message.
            EXPECT_EQ(ui::CResourceManager::GetInstance()->GetLanguageFile(), "lan/YUENAN.xml");
            EXPECT_EQ(pm.FindControl("check_startup")->GetText(),
                      LanguageText("lan/YUENAN.xml", "startup_text"));
        },
        [](ui::CPaintManagerUI& pm) {
            // The main window's own map has had the last word while the window is open.
            EXPECT_EQ(ui::CResourceManager::GetInstance()->GetLanguageFile(), "lan/PL.xml");
            EXPECT_EQ(pm.FindControl("check_startup")->GetText(),
                      LanguageText("lan/PL.xml", "startup_text"));
        },
    });
    EXPECT_EQ(ui::CResourceManager::GetInstance()->GetLanguageFile(), "lan/PL.xml");
    EXPECT_EQ(window_->Settings().lanId, 3);
    EXPECT_NE(ReadConfig().find("lanId=3"), std::string::npos);
}

TEST_F(AboutTest, UntickingStartupRemovesTheAutostartEntryAtOnce) {
    app::CMainWnd::Options options = Options();
    ASSERT_TRUE(os::AppSettings(options.settings).EnableAutostart());
    ASSERT_TRUE(std::filesystem::exists(AutostartEntry()));
    Start(options);
    EXPECT_EQ(window_->Settings().startup, 1);  // reconciled with the entry
    RunAbout({
        [](ui::CPaintManagerUI& pm) {
            EXPECT_TRUE(pm.FindControl<ui::CCheckBoxUI>("check_startup")->GetCheck());
            EXPECT_TRUE(pm.FindControl("check_startup")->Activate());
        },
        [this](ui::CPaintManagerUI&) {
            EXPECT_FALSE(std::filesystem::exists(AutostartEntry()));
            EXPECT_NE(ReadConfig().find("Startup=0"), std::string::npos);
        },
    });
    EXPECT_EQ(window_->Settings().startup, 0);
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
        EXPECT_EQ(
            app::CMsgWnd::Ask(window_->GetHWND(), "warning_title_text", "delete_profile_text"),
            result);
        loop_->SetIdleHandler(nullptr);
        EXPECT_EQ(title, ui::CResourceManager::GetInstance()->GetText("warning_title_text"));
        EXPECT_EQ(message, ui::CResourceManager::GetInstance()->GetText("delete_profile_text"));
        EXPECT_NE(title, "warning_title_text");
    }
}

}  // namespace
}  // namespace app_test
