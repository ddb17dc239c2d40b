// SPDX-License-Identifier: MIT
// The DPI display on virtual time: its text for message 1291, where and how it opens, and how
// long it stays across changes.
#include "app/dpi_msg.h"

#include <gtest/gtest.h>

#include "device/link_messages.h"
#include "tests/app/app_fixture.h"
#include "ui/label_ui.h"

namespace app_test {
namespace {

TEST(DpiText, IsTheStepsDpiWithoutASpace) {
    struct Case {
        std::uintptr_t wParam;
        std::intptr_t step;
        const char* text;
    };
    const Case cases[] = {
        {4, 32, "DPI :1600"},   {4, 1, "DPI :50"}, {4, 200, "DPI :10000"}, {4, 201, "DPI :10100"},
        {4, 320, "DPI :22000"}, {3, 32, "DPI :"},  {0, 0, "DPI :"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::CDPIMsg::DpiText(c.wParam, c.step), c.text) << c.wParam << " " << c.step;
}

// Remembers which windows were brought to the front.
struct ActivationView : MenuCountingView {
    std::vector<const ui::CWindowWnd*> activated;
    void OnWindowActivate(ui::CWindowWnd* w) override { activated.push_back(w); }
};

class DpiDisplayTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ui::SetView(&activation_);
    }
    void Change(std::intptr_t step) {
        window_->PostMessage(device::kMsgDpiDisplay, device::kDpiDisplayStep, step);
        loop_->RunUntilIdle();
    }
    std::string Shown() const {
        app::CDPIMsg* display = window_->DpiDisplay();
        if (display == nullptr) return "(closed)";
        auto* label = display->GetPaintManager()->FindControl<ui::CLabelUI>("dpi_label");
        return label != nullptr ? label->GetText() : "(no label)";
    }
    ActivationView activation_;
};

TEST_F(DpiDisplayTest, OpensNearTheBottomRightWithoutTakingTheFocus) {
    Start();
    activation_.activated.clear();
    Change(32);
    app::CDPIMsg* display = window_->DpiDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(Shown(), "DPI :1600");
    EXPECT_STREQ(display->GetWindowClassName(), "DPIWnd");
    EXPECT_TRUE(display->IsVisible());
    EXPECT_EQ(display->GetOwner(), window_->GetHWND());
    EXPECT_NE(display->GetExStyle() & ui::kWsExTopmost, 0u);
    EXPECT_NE(display->GetExStyle() & ui::kWsExToolWindow, 0u);
    const ui::Rect work = activation_.GetWorkArea();
    const ui::Rect rc = display->GetWindowRect();
    EXPECT_EQ(rc.left, work.right - 210);
    EXPECT_EQ(rc.top, work.bottom - 60);
    EXPECT_EQ(rc.Width(), 200);
    EXPECT_EQ(rc.Height(), 50);
    EXPECT_TRUE(activation_.activated.empty());
}

TEST_F(DpiDisplayTest, StaysTwoSecondsAfterTheLastChange) {
    Start();
    Change(32);
    app::CDPIMsg* first = window_->DpiDisplay();
    loop_->AdvanceMs(1500);
    Change(64);
    // One display, with the second text, until two seconds after the second change.
    EXPECT_EQ(window_->DpiDisplay(), first);
    EXPECT_EQ(Shown(), "DPI :3200");
    loop_->AdvanceMs(1999);
    EXPECT_EQ(Shown(), "DPI :3200");
    loop_->AdvanceMs(1);
    loop_->RunUntilIdle();
    EXPECT_EQ(Shown(), "(closed)");
    EXPECT_EQ(ui::CWindowWnd::FindWindow("DPIWnd"), nullptr);
    // The next change opens a new one.
    Change(320);
    EXPECT_EQ(Shown(), "DPI :22000");
}

// The About window's feedback box decides whether DPI changes show: unticked, none does;
// ticked again, the next one does.
TEST_F(DpiDisplayTest, ShowsOnlyWhileTheFeedbackBoxIsTicked) {
    WriteConfig("[SETTING]\nFeedback=0\n");
    Start();
    Change(32);
    EXPECT_EQ(Shown(), "(closed)");
    window_->PostMessage(app::kMsgFeedbackChoice, 1, 0);
    loop_->RunUntilIdle();
    Change(64);
    EXPECT_EQ(Shown(), "DPI :3200");
    window_->PostMessage(app::kMsgFeedbackChoice, 0, 0);
    loop_->RunUntilIdle();
    loop_->AdvanceMs(2000);
    loop_->RunUntilIdle();
    Change(32);
    EXPECT_EQ(Shown(), "(closed)");
}

TEST_F(DpiDisplayTest, GoesWithTheMainWindow) {
    Start();
    Change(32);
    ASSERT_NE(ui::CWindowWnd::FindWindow("DPIWnd"), nullptr);
    window_->DestroyWindow();
    loop_->RunUntilIdle();
    EXPECT_EQ(ui::CWindowWnd::FindWindow("DPIWnd"), nullptr);
    EXPECT_EQ(window_->DpiDisplay(), nullptr);
    // Its timer went with the window: nothing fires on a display that is gone.
    loop_->AdvanceMs(3000);
}

}  // namespace
}  // namespace app_test
