// SPDX-License-Identifier: MIT
// The colour dialog as the page runs it (PickColour), worked through its controls the way a
// user would, on a virtual clock.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "os/clock.h"
#include "page/dpi_color_wnd.h"
#include "ui/color_palette_ui.h"
#include "ui/edit_ui.h"
#include "ui/manual_event_loop.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"

namespace {

// Stands in for the main window that owns the dialog.
class OwnerWindow : public ui::CWindowWnd {
  public:
    // The window needs no skin or controls: the tests use it as the dialog's owner and look at
    // whether it is enabled.
    const char* GetWindowClassName() const override { return "OwnerWnd"; }
};

// The place is neither the owner's corner at 0, 0 nor where a 250 by 200 dialog would be centred
// on it, which is 275, 200. A dialog that ignored the given place would therefore show.
constexpr int kX = 300;
constexpr int kY = 120;
// What the caller holds before the run; a run that gives no colour must leave it.
constexpr model::Colour kUntouched = 0x00ABCDEF;

using User = std::function<void(page::CDpiColorWnd&, ui::CPaintManagerUI&)>;

// PickColour returns when its dialog has ended, so a test can't act on the dialog after the call.
// Pick hands the user's actions to the idle handler, which runs inside the dialog's own loop.
class ColourDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        // The resource manager is a single shared object. It is reset before the language is
        // loaded, so that nothing from an earlier test remains.
        ui::CResourceManager::GetInstance()->Reset();
        ui::CResourceManager::GetInstance()->LoadLanguage("lan/EN.xml");
        owner_.Create(0, {}, ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 600);
    }
    void TearDown() override {
        // The handler goes first, because it may still refer to local variables of the finished
        // test, and RunUntilIdle below could call it.
        loop_.SetIdleHandler(nullptr);
        owner_.DestroyWindow();
        loop_.RunUntilIdle();
        ui::CPaintManagerUI::Term();
        ui::CResourceManager::GetInstance()->Reset();
    }

    // Runs the dialog from the stored colour `start`; `user` acts on it once, when it is shown,
    // and has to end it. Returns what PickColour returned; `chosen` starts as kUntouched.
    bool Pick(model::Colour start, model::Colour& chosen, const User& user) {
        // Whatever the caller had in the variable is overwritten, so a run without a result can be
        // recognised by this value.
        chosen = kUntouched;
        int shown = 0;
        loop_.SetIdleHandler([&](int depth) {
            // The cast gives null both when no modal window is open and when it is one of another
            // type.
            auto* dialog = dynamic_cast<page::CDpiColorWnd*>(ui::CWindowWnd::CurrentModal());
            // The count goes up just when the first two tests let it, so it counts idle turns with
            // the dialog open. The first turn finds 0 and lets the user act. If the dialog is
            // still open at the next, the count becomes 2 and the user isn't called again.
            if (depth != 1 || dialog == nullptr || shown++ > 0) return false;
            user(*dialog, *dialog->GetPaintManager());
            return true;
        });
        const bool ok = page::CDpiColorWnd::PickColour(owner_, kX, kY, start, chosen);
        // The handler captures this function's locals by reference and has to be gone before they
        // are.
        loop_.SetIdleHandler(nullptr);
        // 0 means that the dialog never came up, and 2 or more that it outlived the user's turn.
        EXPECT_EQ(shown, 1) << "the dialog was not shown, or the user's turn did not end it";
        return ok;
    }

    // The order matters: loop_ is built from clock_, and members are destroyed in reverse, so the
    // window goes first and the clock last.
    os::VirtualClock clock_;
    ui::CManualEventLoop loop_{clock_};
    OwnerWindow owner_;
};

ui::CEditUI& Edit(ui::CPaintManagerUI& pm, const char* name) {
    auto* edit = pm.FindControl<ui::CEditUI>(name);
    // EXPECT is used because ASSERT can't stand in a function that returns a value.
    EXPECT_NE(edit, nullptr) << name;
    return *edit;
}

// Selects the whole field and types over it, one key at a time.
void TypeOver(ui::CPaintManagerUI& pm, const char* name, const char* text) {
    ui::CEditUI& edit = Edit(pm, name);
    // With everything selected, the first key replaces the old text. Typing "300" then passes
    // through 3 and 30, both in range, before it goes over 255.
    edit.SetSelAll();
    edit.UserTypeText(text);
}

void Click(ui::CPaintManagerUI& pm, const std::string& name) {
    ui::CControlUI* control = pm.FindControl(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_TRUE(control->Activate()) << name;
}

TEST_F(ColourDialogTest, WhatTheUserDoesIsWhatTheCallerGets) {
    struct Case {
        const char* name;
        model::Colour start;  // as stored, 0x00BBGGRR
        // This changes the colour but must leave the dialog open. The fields are read afterwards,
        // and then `end` closes it.
        User act;
        std::array<const char*, 3> fields;  // r, g, b as shown once the user is done
        // The same three bytes as in the stored form, in reverse order below an alpha of 0xFF:
        // swatch 13 shows 0xFF1EB40A and is stored as 0x000AB41E.
        std::uint32_t shown;                // 0xFFRRGGBB in the swatch, the palette, GetColor
        const char* end;                    // the button that ends the run
        bool ok;
        model::Colour chosen;  // what the caller holds afterwards
    };
    const User none = [](page::CDpiColorWnd&, ui::CPaintManagerUI&) {};
    const Case cases[] = {
        {"stored red, unchanged",
         0x000000FF,
         none,
         {"255", "0", "0"},
         0xFFFF0000,
         "confirm_btn",
         true,
         0x000000FF},
        {"300 into green clamps and shows 255",
         0x00000000,
         [](page::CDpiColorWnd&, ui::CPaintManagerUI& pm) { TypeOver(pm, "g_edit", "300"); },
         {"0", "255", "0"},
         0xFF00FF00,
         "confirm_btn",
         true,
         0x0000FF00},
        {"in-range values stay as typed, other fields untouched",
         0x000000FF,
         [](page::CDpiColorWnd&, ui::CPaintManagerUI& pm) {
             // Leading zeros don't make the number octal: "012" is 12, or 0x0C, in the expected
             // colour. The text stays as typed because neither value had to be clamped.
             Edit(pm, "r_edit").UserSetText("07");
             TypeOver(pm, "g_edit", "012");
         },
         {"07", "012", "0"},
         0xFF070C00,
         "confirm_btn",
         true,
         0x00000C07},
        {"a negative paste clamps to 0",
         0x00FFFFFF,
         [](page::CDpiColorWnd&, ui::CPaintManagerUI& pm) { Edit(pm, "b_edit").UserSetText("-5"); },
         {"255", "255", "0"},
         0xFFFFFF00,
         "confirm_btn",
         true,
         0x0000FFFF},
        // A skin that sets no length limit: the number must not wrap around.
        {"a paste too long for a number clamps to 255",
         0x00000000,
         [](page::CDpiColorWnd&, ui::CPaintManagerUI& pm) {
             ui::CEditUI& red = Edit(pm, "r_edit");
             // A limit of 0 is no limit, so all eleven digits get in. The number is far above what
             // 32 bits hold.
             red.SetMaxChar(0);
             red.UserSetText("99999999999");
         },
         {"255", "0", "0"},
         0xFFFF0000,
         "confirm_btn",
         true,
         0x000000FF},
        {"swatch 13",
         0x00000000,
         [](page::CDpiColorWnd&, ui::CPaintManagerUI& pm) { Click(pm, "mouse_dpi_color_13"); },
         {"30", "180", "10"},
         0xFF1EB40A,
         "confirm_btn",
         true,
         0x000AB41E},
        {"palette drag, then release",
         0x00000000,
         [](page::CDpiColorWnd&, ui::CPaintManagerUI& pm) {
             auto* palette = pm.FindControl<ui::CColorPaletteUI>("ColorPallet");
             ASSERT_NE(palette, nullptr);
             // False means that the button is still held. The fields have to follow during the
             // drag already: the green byte 0x20 shows as 32.
             palette->UserPickColor(0xFF102030, false);
             EXPECT_EQ(pm.FindControl("g_edit")->GetTextKey(), "32");
             palette->UserPickColor(0xFF405060, true);
         },
         {"64", "80", "96"},
         0xFF405060,
         "confirm_btn",
         true,
         0x00605040},
        {"cancel after changes",
         0x00123456,
         [](page::CDpiColorWnd&, ui::CPaintManagerUI& pm) {
             // The colour is changed in three ways, and the last one wins in the fields. Cancel
             // has to drop them all, so the caller keeps its own value and not the start colour.
             Click(pm, "mouse_dpi_color_2");
             TypeOver(pm, "b_edit", "99");
             pm.FindControl<ui::CColorPaletteUI>("ColorPallet")->UserPickColor(0xFF010203, true);
         },
         {"1", "2", "3"},
         0xFF010203,
         "cancel_btn",
         false,
         kUntouched},
        {"the window's own close",
         0x000000FF,
         [](page::CDpiColorWnd&, ui::CPaintManagerUI& pm) { Click(pm, "mouse_dpi_color_5"); },
         {"0", "0", "255"},
         0xFF0000FF,
         "",
         false,
         kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::Colour chosen = 0;
        const bool ok =
            Pick(c.start, chosen, [&](page::CDpiColorWnd& dialog, ui::CPaintManagerUI& pm) {
                // The checks have to come between the action and the closing, while the controls
                // exist. Fields, swatch, palette and GetColor have to agree on one colour.
                c.act(dialog, pm);
                EXPECT_EQ(Edit(pm, "r_edit").GetTextKey(), c.fields[0]);
                EXPECT_EQ(Edit(pm, "g_edit").GetTextKey(), c.fields[1]);
                EXPECT_EQ(Edit(pm, "b_edit").GetTextKey(), c.fields[2]);
                EXPECT_EQ(pm.FindControl("color_show_control")->GetBkColor(), c.shown);
                EXPECT_EQ(pm.FindControl<ui::CColorPaletteUI>("ColorPallet")->GetSelectColor(),
                          c.shown);
                EXPECT_EQ(dialog.GetColor(), c.shown);
                if (*c.end != '\0') {
                    Click(pm, c.end);
                } else {
                    // The close goes through the message queue, as a system command to the window,
                    // and not through a button of the skin.
                    dialog.PostMessage(ui::kMsgSysCommand, ui::kScClose);
                }
            });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(chosen, c.chosen);
    }
}

TEST_F(ColourDialogTest, OpensAtTheGivenPlaceNotOnItsOwner) {
    model::Colour chosen = 0;
    Pick(0, chosen, [this](page::CDpiColorWnd& dialog, ui::CPaintManagerUI& pm) {
        EXPECT_TRUE(dialog.IsVisible());
        EXPECT_EQ(dialog.GetOwner(), owner_.GetHWND());
        // The owner is disabled while the dialog is modal. This can be seen just from inside the
        // run.
        EXPECT_FALSE(owner_.IsEnabled());
        EXPECT_EQ(dialog.GetWindowRect(), (ui::Rect{kX, kY, kX + 250, kY + 200}));
        Click(pm, "cancel_btn");
    });
}

TEST_F(ColourDialogTest, WithoutItsSkinTheDialogGivesNoColour) {
    // No skin is found under this path. SetUp sets the real one again for the next test.
    ui::CPaintManagerUI::SetResourcePath("/nonexistent/");
    // Counts idle turns of the loop. A dialog without its skin would have no button to end it, so
    // PickColour has to return before it starts a modal loop.
    int idle = 0;
    loop_.SetIdleHandler([&](int) {
        ++idle;
        return false;
    });
    model::Colour chosen = kUntouched;
    EXPECT_FALSE(page::CDpiColorWnd::PickColour(owner_, kX, kY, 0x000000FF, chosen));
    EXPECT_EQ(chosen, kUntouched);
    EXPECT_EQ(idle, 0) << "an empty dialog was run modally";
    // A refused run must not leave its owner disabled.
    EXPECT_TRUE(owner_.IsEnabled());
}

}  // namespace
