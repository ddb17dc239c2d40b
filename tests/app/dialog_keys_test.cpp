// SPDX-License-Identifier: MIT
// Escape and Enter in every dialog of the program, as the view hands them to the window that
// has the keyboard (kMsgKeyDown with the virtual key): Escape is Cancel, Enter is OK, with the
// dialog's own checks; a dialog without an OK takes no Enter, and a recording in the macro
// editor keeps every key for the macro. On a virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/about_wnd.h"
#include "macro/macro_record.h"
#include "macro/macro_store.h"
#include "macro_ui/rv_5_macro_wnd.h"
#include "macro_ui/select_macro_wnd.h"
#include "macro_ui/shortcut_wnd.h"
#include "model/profile_store.h"
#include "os/clock.h"
#include "os/keyboard_layout.h"
#include "os/virtual_keys.h"
#include "page/dpi_color_wnd.h"
#include "page/profile_name_wnd.h"
#include "tests/os/temp_folder.h"
#include "ui/edit_ui.h"
#include "ui/manual_event_loop.h"
#include "ui/msg_wnd.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"

namespace {

class OwnerWindow : public ui::CWindowWnd {
  public:
    const char* GetWindowClassName() const override { return "OwnerWnd"; }
};

// A hook library that captures: every call succeeds, no event ever comes.
std::int32_t Succeed() {
    return 1;
}
std::int32_t SucceedWith(std::int32_t) {
    return 1;
}
std::int32_t SucceedFor(os::WindowHandle) {
    return 1;
}
const platform::HookEntryPoints kCapturingHooks{Succeed, Succeed,     SucceedWith, SucceedFor,
                                                Succeed, SucceedWith, SucceedWith};

using Turn = std::function<void(ui::CWindowWnd& dialog, ui::CPaintManagerUI& pm)>;

void Key(ui::CWindowWnd& dialog, std::uint32_t vk) {
    os::SendMessage(dialog.GetHWND(), ui::kMsgKeyDown, vk, 0);
    os::SendMessage(dialog.GetHWND(), ui::kMsgKeyUp, vk, 0);
}
const Turn kEscape = [](ui::CWindowWnd& d, ui::CPaintManagerUI&) { Key(d, os::vk::kEscape); };
const Turn kEnter = [](ui::CWindowWnd& d, ui::CPaintManagerUI&) { Key(d, os::vk::kReturn); };
// Enter held down since the dialog before this one.
const Turn kEnterRepeat = [](ui::CWindowWnd& d, ui::CPaintManagerUI&) {
    os::SendMessage(d.GetHWND(), ui::kMsgKeyDown, os::vk::kReturn, ui::kKeyRepeat);
};
Turn Click(const char* name) {
    return [name](ui::CWindowWnd&, ui::CPaintManagerUI& pm) {
        ui::CControlUI* control = pm.FindControl(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_TRUE(control->Activate()) << name;
    };
}

class DialogKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        ui::CResourceManager::GetInstance()->Reset();
        ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan/EN.xml"));
        os::KeyboardLayout::SetCurrent(os::KeyboardLayout::FromNames("us"));
        owner_.Create(0, {}, ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 900, 700);
        store_ = std::make_unique<macro::MacroStore>(folder_.Path());
        macro::MacroRecord record;
        record.SetName(u"Macro 1");
        store_->Append(record);
    }
    void TearDown() override {
        loop_.SetIdleHandler(nullptr);
        owner_.DestroyWindow();
        loop_.RunUntilIdle();
        os::KeyboardLayout::SetCurrent(nullptr);
        ui::CPaintManagerUI::Term();
        ui::CResourceManager::GetInstance()->Reset();
    }

    // Runs `open` while the user takes `turns` on the innermost dialog, one each time it waits;
    // `dialogs` names the class of the dialog each turn found. Returns what `open` returned.
    bool WithUser(const std::function<bool()>& open, const std::vector<Turn>& turns,
                  std::vector<std::string>& dialogs) {
        std::size_t taken = 0;
        loop_.SetIdleHandler([&](int) {
            ui::CWindowWnd* dialog = ui::CWindowWnd::CurrentModal();
            if (dialog == nullptr || taken >= turns.size()) return false;
            dialogs.push_back(dialog->GetWindowClassName());
            turns[taken++](*dialog, *dialog->GetPaintManager());
            return true;
        });
        const bool result = open();
        loop_.SetIdleHandler(nullptr);
        EXPECT_EQ(taken, turns.size()) << "the dialog ended before the user was done";
        EXPECT_EQ(ui::CWindowWnd::CurrentModal(), nullptr);
        return result;
    }

    testing_support::TempFolder folder_;
    os::VirtualClock clock_;
    ui::CManualEventLoop loop_{clock_};
    OwnerWindow owner_;
    std::unique_ptr<macro::MacroStore> store_;
    model::ProfileList profiles_;
};

TEST_F(DialogKeysTest, EscapeIsCancelAndEnterIsOk) {
    struct Case {
        const char* dialog;
        std::vector<Turn> turns;
        bool confirmed;
        std::vector<std::string> seen;  // the dialog each turn found
    };
    auto typeName = [](ui::CWindowWnd&, ui::CPaintManagerUI& pm) {
        auto* edit = pm.FindControl<ui::CEditUI>("edit_name");
        ASSERT_NE(edit, nullptr);
        edit->UserTypeText("Bravo");
    };
    auto leaveField = [](ui::CWindowWnd&, ui::CPaintManagerUI& pm) { pm.SetFocus(nullptr); };
    const std::vector<Case> cases = {
        {"message box", {kEscape}, false, {"MsgWnd"}},
        {"message box", {kEnter}, true, {"MsgWnd"}},
        {"message box", {kEnterRepeat, kEscape}, false, {"MsgWnd", "MsgWnd"}},
        {"profile name", {kEscape}, false, {"RV_5_ProfileName"}},
        // Enter goes through OK's checks: an empty name is refused with a message box, which
        // Enter confirms in its turn; then a name is typed and Enter takes it.
        {"profile name",
         {kEnter, kEnter, typeName, kEnter},
         true,
         {"RV_5_ProfileName", "MsgWnd", "RV_5_ProfileName", "RV_5_ProfileName"}},
        {"DPI colour", {kEscape}, false, {"DpiColorWnd"}},
        {"DPI colour", {kEnter}, true, {"DpiColorWnd"}},
        {"shortcut", {kEscape}, false, {"ShortcutWnd"}},
        // In the key field, which has the focus, Enter starts listening and the next key is
        // the key, Escape and Enter too; then Escape is Cancel again. Out of it Enter is OK.
        {"shortcut",
         {kEnter, kEscape, kEscape},
         false,
         {"ShortcutWnd", "ShortcutWnd", "ShortcutWnd"}},
        {"shortcut",
         {kEnter, kEnter, leaveField, kEnter},
         true,
         {"ShortcutWnd", "ShortcutWnd", "ShortcutWnd", "ShortcutWnd"}},
        {"macro picker", {kEscape}, false, {"RV_5_SelectMacro"}},
        {"macro picker", {kEnter}, true, {"RV_5_SelectMacro"}},
        // No OK in the editor: Enter leaves it open, Escape closes it as its close button.
        {"macro editor", {kEnter, kEscape}, true, {"RV_5_Macro", "RV_5_Macro"}},
        {"about", {kEnter, kEscape}, true, {"AboutWnd", "AboutWnd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + ", " + std::to_string(c.turns.size()) + " turns");
        std::vector<std::string> seen;
        const std::string dialog = c.dialog;
        const bool result = WithUser(
            [&] {
                if (dialog == "message box")
                    return ui::CMsgWnd::Ask(owner_, "warning_title_text", "one_click_text") == 1;
                if (dialog == "profile name") {
                    std::u16string name;
                    const bool ok =
                        page::AskProfileName(owner_, "profile_name_1_text", profiles_, name);
                    EXPECT_EQ(name, ok ? u"Bravo" : u"");
                    return ok;
                }
                if (dialog == "DPI colour") {
                    model::Colour chosen = 0;
                    return page::CDpiColorWnd::PickColour(owner_, 0, 0, 0x00123456, chosen) &&
                           chosen == 0x00123456;
                }
                if (dialog == "shortcut") {
                    macro::ShortcutChoice choice;
                    return macro::EditShortcut(owner_, nullptr, choice);
                }
                if (dialog == "macro picker") {
                    macro::MacroChoice choice;
                    choice.index = 0;
                    return macro::PickMacro(owner_, *store_, choice) && choice.index == 0;
                }
                if (dialog == "macro editor") {
                    macro::EditMacros(owner_, *store_, nullptr);
                    return true;
                }
                app::CAboutWnd about(2, 0, 0, owner_);
                return about.RunDialog(owner_) == 0;
            },
            c.turns, seen);
        EXPECT_EQ(result, c.confirmed);
        EXPECT_EQ(seen, c.seen);
    }
}

// While the editor records through the hook library, Escape and Enter are the macro's keys:
// the editor stays open, and the recording with it, until the user stops it.
TEST_F(DialogKeysTest, ARecordingKeepsEscapeAndEnterForTheMacro) {
    bool recordingAfterKeys = false;
    std::vector<std::string> seen;
    auto startRecording = [](ui::CWindowWnd&, ui::CPaintManagerUI& pm) {
        pm.FindControl<ui::CListUI>("rv_5_macro_list")->SelectItem(0, false, true);
        ASSERT_NE(pm.FindControl("rv_5_macro_record_btn"), nullptr);
        EXPECT_TRUE(pm.FindControl("rv_5_macro_record_btn")->Activate());
    };
    auto check = [&](ui::CWindowWnd& dialog, ui::CPaintManagerUI&) {
        recordingAfterKeys = dynamic_cast<macro::CRV_5_Macro&>(dialog).IsRecording();
    };
    WithUser([&] { return macro::EditMacros(owner_, *store_, &kCapturingHooks); },
             {startRecording, kEscape, kEnter, check, Click("rv_5_macro_record_btn"), kEscape},
             seen);
    EXPECT_TRUE(recordingAfterKeys);
    EXPECT_EQ(seen, std::vector<std::string>(6, "RV_5_Macro"));
}

}  // namespace
