// SPDX-License-Identifier: MIT
// The macro editor, the real class with its shipped skin, headless on a virtual clock: the
// macro list, the step editing, the units rule, .macro files, and recording and key capture
// through a fake hook library whose installhook records the window, to which the test posts
// HookEvent as the library would. The store lives in a temporary Data folder, so that what
// every change saves can be read back.
#include "macro_ui/rv_5_macro_wnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "macro/key_code_table.h"
#include "os/file_dialog.h"
#include "os/text.h"
#include "os/virtual_keys.h"
#include "tests/macro_ui/dialog_fixture.h"
#include "ui/check_box_ui.h"
#include "ui/combo_ui.h"
#include "ui/container_ui.h"
#include "ui/edit_ui.h"
#include "ui/list_ui.h"
#include "ui/msg_wnd.h"
#include "ui/resource_manager.h"
#include "ui/tab_layout_ui.h"

namespace {

namespace fs = std::filesystem;
using macro::CRV_5_Macro;
using macro::MacroAction;
using macro_test::Click;

// The hook library as the editor sees it, one at a time; records every call in order.
struct FakeHook {
    static inline FakeHook* current = nullptr;

    std::int32_t installResult = 1;  // 0: a session without X11
    os::WindowHandle window = 0;
    std::vector<std::string> calls;

    FakeHook() { current = this; }
    ~FakeHook() { current = nullptr; }

    platform::HookEntryPoints Table() const {
        platform::HookEntryPoints t;
        t.installmousehook = [] { return Record("installmousehook"); };
        t.removemousehook = [] { return Record("removemousehook"); };
        t.enablemousehook = [](std::int32_t on) {
            return Record("enablemousehook(" + std::to_string(on) + ")");
        };
        t.installhook = [](os::WindowHandle w) {
            current->window = w;
            Record("installhook");
            return current->installResult;
        };
        t.removehook = [] {
            current->window = 0;
            return Record("removehook");
        };
        t.enablehook = [](std::int32_t on) {
            return Record("enablehook(" + std::to_string(on) + ")");
        };
        t.mousewheelenable = [](std::int32_t on) {
            return Record("mousewheelenable(" + std::to_string(on) + ")");
        };
        return t;
    }

    // One event as the library reports it to the window it was given (nothing when none).
    void Post(os::WParam wParam, os::LParam lParam) const {
        if (window != 0) os::PostMessage(window, platform::kMsgHookEvent, wParam, lParam);
    }

  private:
    static std::int32_t Record(std::string call) {
        current->calls.push_back(std::move(call));
        return 1;
    }
};

std::string Describe(std::span<const MacroAction> steps);
std::string Describe(const std::vector<MacroAction>& steps) {
    return Describe(std::span(steps));
}

MacroAction Step(std::uint8_t code, std::uint8_t kind, std::uint16_t delay, int x = 0, int y = 0) {
    MacroAction a;
    a.code = code;
    a.kind = kind;
    a.delay = delay;
    a.x = x;
    a.y = y;
    return a;
}
MacroAction Press(std::uint8_t code, std::uint16_t delay) {
    return Step(code, macro::kKindPress, delay);
}
MacroAction Release(std::uint8_t code, std::uint16_t delay) {
    return Step(code, macro::kKindRelease, delay);
}
MacroAction Move(int x, int y, std::uint16_t delay) {
    return Step(macro::kMoveCode, macro::kKindMove, delay, x, y);
}

std::string Describe(std::span<const MacroAction> steps) {
    std::string out;
    for (const MacroAction& a : steps) {
        out += "(" + std::to_string(a.code) + "," + std::to_string(a.kind) + "," +
               std::to_string(a.delay);
        if (a.kind == macro::kKindMove)
            out += "," + std::to_string(a.x) + "," + std::to_string(a.y);
        out += ") ";
    }
    return out;
}

macro::MacroRecord RecordOf(const std::u16string& name, const std::vector<MacroAction>& steps) {
    macro::MacroRecord r;
    r.SetName(name);
    r.actionCount = static_cast<std::int32_t>(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) r.actions[i] = steps[i];
    return r;
}

class MacroEditorTest : public macro_test::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        char pattern[] = "/tmp/varok-macro-editor-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
        store_ = std::make_unique<macro::MacroStore>(folder_);
        os::SetFileDialog(&dialog_);
        // The message box answers what the test queued (OK when nothing is queued).
        loop_.SetIdleHandler([this](int) {
            auto* box = dynamic_cast<ui::CMsgWnd*>(ui::CWindowWnd::CurrentModal());
            if (box == nullptr) return false;
            ui::CControlUI* text = box->GetPaintManager()->FindControl("warning");
            boxes_.push_back(text != nullptr ? text->GetTextKey() : "");
            const bool ok = answers_.empty() || answers_.front();
            if (!answers_.empty()) answers_.pop_front();
            Click(*box->GetPaintManager(), ok ? "btn_ok" : "btn_cancel");
            return true;
        });
    }
    void TearDown() override {
        if (editor_ != nullptr) {
            if (editor_->IsWindow()) editor_->DestroyWindow();
            editor_.reset();
        }
        os::SetFileDialog(nullptr);
        DialogTest::TearDown();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The store holds `macros`, saved; then the editor opens on it.
    void Open(const std::vector<macro::MacroRecord>& macros = {}, bool withHooks = true) {
        for (const macro::MacroRecord& r : macros) store_->Append(r);
        ASSERT_TRUE(store_->SaveMacros());
        table_ = hook_.Table();
        editor_ = std::make_unique<CRV_5_Macro>();
        editor_->SetMacroStore(store_.get());
        editor_->SetHooks(withHooks ? &table_ : nullptr);
        editor_->SetClock(&clock_);
        ASSERT_NE(editor_->Create(owner_, {}, ui::kWsPopup, 0, 0, 0, 800, 800), 0u);
        ASSERT_TRUE(editor_->IsSkinLoaded());
        pm_ = editor_->GetPaintManager();
    }

    template <class T = ui::CControlUI>
    T& Get(const std::string& name) {
        T* control = pm_->FindControl<T>(name);
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }
    void ClickOn(const std::string& name) {
        Click(*pm_, name);
        loop_.RunUntilIdle();
    }
    void SelectMacro(int row) { Get<ui::CListUI>("rv_5_macro_list").SelectItem(row, false, true); }
    void SelectStep(int row) {
        Get<ui::CListUI>("rv_5_macro_action_list").SelectItem(row, false, true);
    }
    // The user types `text` into the edit and leaves it.
    void Enter(const std::string& name, const std::string& text) {
        auto& edit = Get<ui::CEditUI>(name);
        edit.SetFocus();
        edit.UserSetText(text);
        Get("rv_5_macro_action_list").SetFocus();
        loop_.RunUntilIdle();
    }
    // What the file on disk holds for the macro at `index`.
    macro::MacroRecord Saved(std::size_t index) {
        macro::MacroStore reread(folder_);
        EXPECT_TRUE(reread.ReadMacros());
        EXPECT_LT(index, reread.Size());
        return index < reread.Size() ? reread.At(index) : macro::MacroRecord{};
    }
    std::string RowText(int row, const char* label) {
        auto* box = dynamic_cast<ui::CContainerUI*>(
            Get<ui::CListUI>("rv_5_macro_action_list").GetItemAt(row));
        ui::CControlUI* c = box != nullptr ? box->FindSubControl(label) : nullptr;
        return c != nullptr ? c->GetText() : "<no row>";
    }

    // Recording: start, then events with the time before each, then stop with the button.
    struct Event {
        std::uint32_t gapMs;
        os::WParam wParam;
        os::LParam lParam;
    };
    void Deliver(const std::vector<Event>& events) {
        for (const Event& e : events) {
            clock_.AdvanceMs(e.gapMs);
            hook_.Post(e.wParam, e.lParam);
            loop_.RunUntilIdle();
        }
    }
    void StartRecording() {
        ClickOn("rv_5_macro_record_btn");
        ASSERT_TRUE(editor_->IsRecording());
    }
    void StopRecording() {
        if (editor_->IsRecording()) ClickOn("rv_5_macro_record_btn");
        ASSERT_FALSE(editor_->IsRecording());
    }

    std::string folder_;
    std::unique_ptr<macro::MacroStore> store_;
    os::ScriptedFileDialog dialog_;
    FakeHook hook_;
    platform::HookEntryPoints table_;
    std::unique_ptr<CRV_5_Macro> editor_;
    ui::CPaintManagerUI* pm_ = nullptr;
    std::deque<bool> answers_;
    std::vector<std::string> boxes_;
};

TEST_F(MacroEditorTest, OpensWithNothingSelectedAndNothingToChange) {
    Open({RecordOf(u"Reload", {Press(0x04, 10), Release(0x04, 1)}), RecordOf(u"Jump", {})});
    auto& list = Get<ui::CListUI>("rv_5_macro_list");
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItemAt(0)->GetText(), "Reload");
    EXPECT_EQ(list.GetItemAt(1)->GetText(), "Jump");
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(Get<ui::CListUI>("rv_5_macro_action_list").GetCount(), 0);
    for (const char* name :
         {"rv_5_macro_delete_btn", "rv_5_macro_export_btn", "rv_5_macro_key1_btn",
          "rv_5_macro_move_btn", "rv_5_macro_up_btn", "rv_5_macro_down_btn",
          "rv_5_macro_delete_action_btn", "rv_5_macro_clear_action_btn"})
        ClickOn(name);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(dialog_.Requests().empty());
    EXPECT_EQ(store_->Size(), 2u);
    EXPECT_EQ(Saved(0).actionCount, 2);
    EXPECT_EQ(editor_->CurrentIndex(), -1);

    // Selecting a macro opens it with its last step selected.
    SelectMacro(0);
    EXPECT_EQ(editor_->CurrentIndex(), 0);
    EXPECT_EQ(Get<ui::CEditUI>("rv_5_macro_name_edit").GetText(), "Reload");
    EXPECT_EQ(editor_->SelectedStep(), 1);
    EXPECT_EQ(RowText(0, "key"), "A");
    EXPECT_EQ(RowText(0, "action"), "Press");
    EXPECT_EQ(RowText(1, "action"), "Release");
    EXPECT_EQ(RowText(0, "delay"), "10");
}

TEST_F(MacroEditorTest, ClickButtonsInsertAPressAndARelease) {
    struct Case {
        const char* name;
        int steps;  // key steps the macro holds, the last selected
        const char* button;
        int delayMode;  // 0-2
        const char* defaultDelay;
        std::vector<MacroAction> added;  // at the end; empty: nothing added
    };
    const Case cases[] = {
        {"right button, recorded gaps",
         0,
         "rv_5_macro_key2_btn",
         0,
         "50",
         {Press(0xF2, 10), Release(0xF2, 10)}},
        {"right button, no delay",
         0,
         "rv_5_macro_key2_btn",
         2,
         "50",
         {Press(0xF2, 10), Release(0xF2, 10)}},
        {"right button, default delay",
         0,
         "rv_5_macro_key2_btn",
         1,
         "50",
         {Press(0xF2, 50), Release(0xF2, 50)}},
        {"the forward button",
         0,
         "rv_5_macro_key4_btn",
         2,
         "10",
         {Press(0xF5, 10), Release(0xF5, 10)}},
        {"the backward button",
         0,
         "rv_5_macro_key5_btn",
         2,
         "10",
         {Press(0xF4, 10), Release(0xF4, 10)}},
        {"room for two more",
         188,
         "rv_5_macro_key1_btn",
         2,
         "10",
         {Press(0xF1, 10), Release(0xF1, 10)}},
        {"room for one only", 189, "rv_5_macro_key1_btn", 2, "10", {}},
    };
    const char* modes[] = {"rv_5_record_delay_btn", "rv_5_default_delay_btn", "rv_5_no_delay_btn"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::vector<MacroAction> steps(static_cast<std::size_t>(c.steps), Press(0x04, 1));
        Open({RecordOf(u"M", steps)});
        SelectMacro(0);
        ClickOn(modes[c.delayMode]);
        EXPECT_EQ(editor_->GetDelayMode(), c.delayMode);
        Get<ui::CEditUI>("rv_5_default_delay_edit").SetText(c.defaultDelay);
        ClickOn(c.button);
        std::vector<MacroAction> want = steps;
        want.insert(want.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(Describe(editor_->Steps()), Describe(want));
        EXPECT_EQ(Saved(0).actionCount, static_cast<int>(want.size()));
        EXPECT_EQ(Get<ui::CListUI>("rv_5_macro_action_list").GetCount(),
                  static_cast<int>(want.size()));
    }
}

// The default delay stays within 1-25000 ms: the field shows the bound once left, and a click
// inserted with a larger number typed takes the bound.
TEST_F(MacroEditorTest, TheDefaultDelayKeepsItsBounds) {
    Open({RecordOf(u"M", {})});
    SelectMacro(0);
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1"}, {"", "1"}, {"30000", "25000"}, {"25000", "25000"}, {"75", "75"}};
    for (const auto& [typed, shown] : cases) {
        Enter("rv_5_default_delay_edit", typed);
        EXPECT_EQ(Get<ui::CEditUI>("rv_5_default_delay_edit").GetText(), shown) << typed;
    }
    Get<ui::CEditUI>("rv_5_default_delay_edit").SetText("99999");
    ClickOn("rv_5_macro_key1_btn");
    EXPECT_EQ(Describe(editor_->Steps()), Describe({Press(0xF1, 25000), Release(0xF1, 25000)}));
}

// A click goes after the selected step; a cursor move with its offsets too, and to the end
// when nothing is selected.
TEST_F(MacroEditorTest, InsertsGoAfterTheSelectedStep) {
    Open({RecordOf(u"M", {Press(0x04, 10), Release(0x04, 1)})});
    SelectMacro(0);
    SelectStep(0);
    ClickOn("rv_5_no_delay_btn");
    ClickOn("rv_5_macro_key3_btn");
    EXPECT_EQ(Describe(editor_->Steps()),
              Describe({Press(0x04, 10), Press(0xF3, 10), Release(0xF3, 10), Release(0x04, 1)}));
    EXPECT_EQ(editor_->SelectedStep(), 2);  // the release just inserted

    Enter("rv_5_edit_x", "-12");
    Enter("rv_5_edit_y", "1500");
    EXPECT_EQ(Get<ui::CEditUI>("rv_5_edit_y").GetText(), "999");
    SelectStep(0);
    ClickOn("rv_5_macro_move_btn");
    EXPECT_EQ(Describe(editor_->Steps()),
              Describe({Press(0x04, 10), Move(-12, 999, 10), Press(0xF3, 10), Release(0xF3, 10),
                        Release(0x04, 1)}));
    EXPECT_EQ(RowText(1, "key"), "Cursor move");
    EXPECT_EQ(RowText(1, "action"), "X: -12 Y: 999");
    EXPECT_EQ(Saved(0).actionCount, 5);
}

TEST_F(MacroEditorTest, OffsetEditsKeepASignedNumberWithinRange) {
    Open();
    const std::pair<const char*, const char*> cases[] = {
        {"1500", "999"}, {"9999", "999"}, {"1a2", "12"}, {"-45", "-45"}, {"-9-", "-9-"}};
    for (const char* name : {"rv_5_edit_x", "mouse_move_edit_y_edit"}) {
        for (const auto& [typed, shown] : cases) {
            auto& edit = Get<ui::CEditUI>(name);
            edit.UserSetText(typed);
            EXPECT_EQ(edit.GetText(), shown) << name << " " << typed;
        }
    }
}

// The edit panel's delay fields: the key and button pages keep 10-25000 and leave the last
// step alone; the cursor-move page keeps 1-25000 for any step.
TEST_F(MacroEditorTest, StepDelaysKeepTheirBounds) {
    struct Case {
        const char* name;
        int step;
        const char* field;
        const char* typed;
        std::uint16_t stored;
        const char* shown;  // the field afterwards
    };
    const Case cases[] = {
        {"key step 5", 0, "rv_5_macro_delay_edit", "5", 10, "5"},
        {"key step 30000", 0, "rv_5_macro_delay_edit", "30000", 25000, "30000"},
        {"key step, the last", 5, "rv_5_macro_delay_edit", "300", 1, "300"},
        {"button step 5", 1, "rv_5_macro_mouseaction_delay_edit", "5", 10, "10"},
        {"button step 30000", 1, "rv_5_macro_mouseaction_delay_edit", "30000", 25000, "25000"},
        {"move 0", 3, "mouse_move_delay_edit", "0", 1, "0"},
        {"move 30000", 3, "mouse_move_delay_edit", "30000", 25000, "30000"},
        {"move, the last", 4, "mouse_move_delay_edit", "400", 400, "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Open({RecordOf(u"M", {Press(0x04, 20), Press(0xF1, 20), Release(0xF1, 20), Move(1, 2, 20),
                              Move(3, 4, 1)})});
        // A sixth step, a key, to be the last for the key page.
        if (c.step == 5) {
            store_->At(0).actions[4] = Move(3, 4, 20);
            store_->At(0).actions[5] = Release(0x04, 1);
            store_->At(0).actionCount = 6;
        }
        SelectMacro(0);
        SelectStep(c.step);
        auto& check = Get<ui::CCheckBoxUI>("rv_5_macro_action_edit_check");
        check.Activate();
        loop_.RunUntilIdle();
        const int page = std::string(c.field).starts_with("mouse_move")                  ? 3
                         : std::string(c.field).find("mouseaction") != std::string::npos ? 2
                                                                                         : 1;
        EXPECT_EQ(Get<ui::CTabLayoutUI>("rv_5_macro_action_edit_tab").GetCurSel(), page);
        Enter(c.field, c.typed);
        EXPECT_EQ(editor_->Steps()[static_cast<std::size_t>(c.step)].delay, c.stored);
        EXPECT_EQ(Saved(0).actions[static_cast<std::size_t>(c.step)].delay, c.stored);
        EXPECT_EQ(RowText(c.step, "delay"), std::to_string(c.stored));
        EXPECT_EQ(Get<ui::CEditUI>(c.field).GetText(), c.shown);
        ClickOn("rv_5_macro_save_btn");
        EXPECT_EQ(Get<ui::CTabLayoutUI>("rv_5_macro_action_edit_tab").GetCurSel(), 0);
    }
}

// The button page's combo and the move page's offsets change the selected step; Cancel shows
// the macro as the store holds it, which every change already reached.
TEST_F(MacroEditorTest, TheEditPanelChangesTheSelectedStep) {
    Open({RecordOf(u"M", {Press(0xF1, 20), Move(1, 2, 20), Release(0xF1, 1)})});
    SelectMacro(0);
    SelectStep(0);
    Get<ui::CCheckBoxUI>("rv_5_macro_action_edit_check").Activate();
    Get<ui::CComboUI>("rv_5_macro_mouse_action_combo").SelectItem(3, false, true);
    EXPECT_EQ(editor_->Steps()[0].code, 0xF5);
    EXPECT_EQ(
        RowText(0, "key"), os::Utf16ToUtf8(macro::UsageText(0xF5, [](std::string_view k) {
            return os::Utf8ToUtf16(ui::CResourceManager::GetInstance()->GetText(std::string(k)));
        })));
    EXPECT_NE(RowText(0, "key"), RowText(2, "key"));
    SelectStep(1);
    EXPECT_EQ(Get<ui::CTabLayoutUI>("rv_5_macro_action_edit_tab").GetCurSel(), 3);
    EXPECT_EQ(Get<ui::CEditUI>("mouse_move_edit_x_edit").GetText(), "1");
    Enter("mouse_move_edit_x_edit", "-30");
    EXPECT_EQ(RowText(1, "action"), "X: -30 Y: 2");
    ClickOn("rv_5_macro_cancel_btn");
    EXPECT_EQ(Describe(editor_->Steps()),
              Describe({Press(0xF5, 20), Move(-30, 2, 20), Release(0xF1, 1)}));
    EXPECT_EQ(Describe(std::span(Saved(0).actions.data(), 3)), Describe(editor_->Steps()));
    // With no step selected the panel does not open.
    ClickOn("rv_5_macro_clear_action_btn");
    auto& check = Get<ui::CCheckBoxUI>("rv_5_macro_action_edit_check");
    check.Activate();
    EXPECT_FALSE(check.GetCheck());
    EXPECT_EQ(Saved(0).actionCount, 0);
}

TEST_F(MacroEditorTest, MovingAndDeletingSteps) {
    Open({RecordOf(u"M", {Press(0x04, 30), Press(0x05, 40), Release(0x05, 1)})});
    SelectMacro(0);
    // The last step up: both rows show what their steps hold.
    ClickOn("rv_5_macro_up_btn");
    EXPECT_EQ(Describe(editor_->Steps()),
              Describe({Press(0x04, 30), Release(0x05, 1), Press(0x05, 40)}));
    EXPECT_EQ(editor_->SelectedStep(), 1);
    EXPECT_EQ(RowText(2, "key"), "B");
    EXPECT_EQ(RowText(2, "delay"), "40");
    EXPECT_EQ(RowText(1, "action"), "Release");
    EXPECT_EQ(Saved(0).actions[2], Press(0x05, 40));
    // Down from the last does nothing; up from the first does nothing.
    SelectStep(2);
    ClickOn("rv_5_macro_down_btn");
    SelectStep(0);
    ClickOn("rv_5_macro_up_btn");
    EXPECT_EQ(Saved(0).actions[0], Press(0x04, 30));
    ClickOn("rv_5_macro_down_btn");
    EXPECT_EQ(Saved(0).actions[1], Press(0x04, 30));

    // Deleting the last step selects the one before it; deleting every step selects none.
    SelectStep(2);
    ClickOn("rv_5_macro_delete_action_btn");
    EXPECT_EQ(editor_->SelectedStep(), 1);
    ClickOn("rv_5_macro_delete_action_btn");
    ClickOn("rv_5_macro_delete_action_btn");
    EXPECT_EQ(editor_->SelectedStep(), -1);
    EXPECT_EQ(Saved(0).actionCount, 0);
    EXPECT_EQ(Saved(0).actions[0], MacroAction{});
}

// A change that would make the macro 192 units or more is not stored, and the list shows the
// macro as it was.
TEST_F(MacroEditorTest, AChangeBeyondTheReportIsNotStored) {
    std::vector<MacroAction> moves(63, Move(1, 1, 10));  // 189 units
    Open({RecordOf(u"Moves", moves)});
    SelectMacro(0);
    ClickOn("rv_5_macro_move_btn");
    EXPECT_EQ(editor_->Steps().size(), 63u);
    EXPECT_EQ(Get<ui::CListUI>("rv_5_macro_action_list").GetCount(), 63);
    EXPECT_EQ(Saved(0).actionCount, 63);
    // A delay above 127 ms costs one unit more: 190 and 191 are stored, 192 is not.
    Get<ui::CCheckBoxUI>("rv_5_macro_action_edit_check").Activate();
    for (int step : {0, 1}) {
        SelectStep(step);
        Enter("mouse_move_delay_edit", "200");
        EXPECT_EQ(Saved(0).actions[static_cast<std::size_t>(step)].delay, 200);
    }
    SelectStep(2);
    Enter("mouse_move_delay_edit", "200");
    EXPECT_EQ(Saved(0).actions[2].delay, 10);
    EXPECT_EQ(editor_->Steps()[2].delay, 10);
    EXPECT_EQ(RowText(2, "delay"), "10");
    EXPECT_EQ(RowText(1, "delay"), "200");
    // Each refusal says why.
    EXPECT_EQ(boxes_, std::vector<std::string>(2, "macro_too_long_text"));
}

// An imported macro may be beyond the limit already: its name can still be changed and is
// saved; every step edit is refused with a word, and leaving a field unchanged is no edit.
TEST_F(MacroEditorTest, AMacroBeyondTheReportKeepsItsRenameAndSaysWhyAStepEditIsRefused) {
    const std::vector<MacroAction> moves(65, Move(1, 1, 10));  // 195 units: one less is 192
    Open({RecordOf(u"Imported", moves)});
    SelectMacro(0);
    Enter("rv_5_macro_name_edit", "Renamed");
    EXPECT_EQ(Saved(0).Name(), u"Renamed");
    EXPECT_EQ(Get<ui::CListUI>("rv_5_macro_list").GetItemAt(0)->GetText(), "Renamed");
    EXPECT_TRUE(boxes_.empty());

    Get<ui::CCheckBoxUI>("rv_5_macro_action_edit_check").Activate();
    SelectStep(3);
    Enter("mouse_move_delay_edit", "10");
    EXPECT_TRUE(boxes_.empty());
    ClickOn("rv_5_macro_delete_action_btn");
    EXPECT_EQ(boxes_, std::vector<std::string>{"macro_too_long_text"});
    EXPECT_EQ(Saved(0).actionCount, 65);
    EXPECT_EQ(editor_->Steps().size(), 65u);
    EXPECT_EQ(Saved(0).Name(), u"Renamed");
}

TEST_F(MacroEditorTest, AddingRenamingAndDeletingMacros) {
    Open({RecordOf(u"Macro 2", {}), RecordOf(u"Reload", {})});
    ClickOn("rv_5_macro_add_btn");
    // "Macro 3" is free; after it the next add finds "Macro 4".
    ASSERT_EQ(store_->Size(), 3u);
    EXPECT_EQ(Saved(2).Name(), u"Macro 3");
    EXPECT_EQ(editor_->CurrentIndex(), 2);
    EXPECT_EQ(Get<ui::CListUI>("rv_5_macro_list").GetCurSel(), 2);
    EXPECT_EQ(Get<ui::CEditUI>("rv_5_macro_name_edit").GetText(), "Macro 3");

    struct Case {
        const char* typed;
        std::u16string stored;
    };
    const Case cases[] = {
        {"RELOAD", u"Macro 3"},   // another macro's name in other case: refused
        {"macro 3", u"Macro 3"},  // its own name in other case: nothing changes
        {"Burst", u"Burst"},
        {"A name of thirty characters!!", u"A name of thirty charac"},
        // Never half a character: a pair that the 23rd unit would split goes whole.
        {"Twenty-two characters \U0001F600", u"Twenty-two characters "},
        {"", u""},
    };
    for (const Case& c : cases) {
        Enter("rv_5_macro_name_edit", c.typed);
        EXPECT_EQ(Saved(2).Name(), c.stored) << c.typed;
        EXPECT_EQ(Get<ui::CEditUI>("rv_5_macro_name_edit").GetText(), os::Utf16ToUtf8(c.stored));
        EXPECT_EQ(Get<ui::CListUI>("rv_5_macro_list").GetItemAt(2)->GetText(),
                  os::Utf16ToUtf8(c.stored));
    }

    // Delete asks; Cancel keeps the macro.
    answers_ = {false};
    SelectMacro(1);
    ClickOn("rv_5_macro_delete_btn");
    EXPECT_EQ(boxes_, std::vector<std::string>{"delete_macro_text"});
    EXPECT_EQ(store_->Size(), 3u);
    // OK removes it and opens the one that took its place; the last one's predecessor after.
    ClickOn("rv_5_macro_delete_btn");
    ASSERT_EQ(store_->Size(), 2u);
    EXPECT_EQ(editor_->CurrentIndex(), 1);
    EXPECT_EQ(Get<ui::CListUI>("rv_5_macro_list").GetCurSel(), 1);
    ClickOn("rv_5_macro_delete_btn");
    EXPECT_EQ(editor_->CurrentIndex(), 0);
    EXPECT_EQ(Saved(0).Name(), u"Macro 2");
    // The only macro: none stays open, the step list is empty, the name edit keeps its text.
    ClickOn("rv_5_macro_delete_btn");
    EXPECT_TRUE(store_->Empty());
    EXPECT_EQ(editor_->CurrentIndex(), -1);
    EXPECT_EQ(Get<ui::CListUI>("rv_5_macro_action_list").GetCount(), 0);
    EXPECT_EQ(Get<ui::CEditUI>("rv_5_macro_name_edit").GetText(), "Macro 2");
    EXPECT_EQ(fs::file_size(folder_ + "rv_5/macro.data"), 0u);
}

TEST_F(MacroEditorTest, MacroFiles) {
    const macro::MacroRecord reload = RecordOf(u"reload", {Press(0x15, 20), Release(0x15, 1)});
    {
        std::ofstream out(folder_ + "mine.macro", std::ios::binary);
        const auto bytes = reload.ToBytes();
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    Open({RecordOf(u"Reload", {})});

    // A name that exists in other case comes in with "_1", opened.
    dialog_.Answer(folder_ + "mine.macro");
    ClickOn("rv_5_macro_import_btn");
    ASSERT_EQ(store_->Size(), 2u);
    EXPECT_EQ(Saved(1).Name(), u"reload_1");
    EXPECT_EQ(editor_->CurrentIndex(), 1);
    EXPECT_EQ(Describe(editor_->Steps()), Describe({Press(0x15, 20), Release(0x15, 1)}));
    EXPECT_EQ(dialog_.Requests().back().initialFolder, folder_);
    EXPECT_TRUE(dialog_.Requests().back().fileMustExist);

    // Export writes the open macro's record as it is.
    dialog_.Answer(folder_ + "out");
    ClickOn("rv_5_macro_export_btn");
    EXPECT_EQ(fs::file_size(folder_ + "out.macro"), macro::kMacroRecordSize);
    macro::MacroStore check(folder_ + "elsewhere/");
    EXPECT_EQ(check.ImportMacroFromFile(folder_ + "out.macro"), 0);
    EXPECT_EQ(check.At(0), store_->At(1));
    EXPECT_TRUE(boxes_.empty());

    // Failures say so and change nothing; a cancelled dialog is silent.
    dialog_.Answer(folder_ + "missing.macro");
    ClickOn("rv_5_macro_import_btn");
    dialog_.Answer(folder_ + "no/such/folder/x.macro");
    ClickOn("rv_5_macro_export_btn");
    dialog_.Cancel();
    ClickOn("rv_5_macro_import_btn");
    dialog_.Cancel();
    ClickOn("rv_5_macro_export_btn");
    EXPECT_EQ(boxes_, (std::vector<std::string>{"macro_file_read_error_text",
                                                "macro_file_write_error_text"}));
    EXPECT_EQ(store_->Size(), 2u);
    EXPECT_EQ(editor_->CurrentIndex(), 1);
    EXPECT_FALSE(fs::exists(folder_ + "no"));
}

// A file that holds no macro the editor could show is refused with a word; an empty macro
// that comes in closes the edit panel, which would otherwise go on showing a step of the
// macro before and take edits that reach no step.
TEST_F(MacroEditorTest, AFileOfNoMacroIsRefusedAndTheEditPanelShowsNoStaleStep) {
    Open({RecordOf(u"Reload", {Press(0x15, 20), Release(0x15, 1)})});
    SelectMacro(0);
    SelectStep(0);
    auto& check = Get<ui::CCheckBoxUI>("rv_5_macro_action_edit_check");
    check.Activate();
    auto& panel = Get<ui::CTabLayoutUI>("rv_5_macro_action_edit_tab");
    ASSERT_EQ(panel.GetCurSel(), 1);

    std::ofstream(folder_ + "notes.macro") << "twenty bytes of text";
    macro::MacroRecord badStep = RecordOf(u"Bad", {Press(0x15, 20), Step(0x15, 7, 20)});
    ASSERT_TRUE(macro::MacroStore::ExportMacroToFile(badStep, folder_ + "bad.macro"));
    for (const char* file : {"notes.macro", "bad.macro"}) {
        SCOPED_TRACE(file);
        boxes_.clear();
        dialog_.Answer(folder_ + file);
        ClickOn("rv_5_macro_import_btn");
        EXPECT_EQ(boxes_, std::vector<std::string>{"macro_file_invalid_text"});
        EXPECT_EQ(store_->Size(), 1u);
        EXPECT_EQ(editor_->CurrentIndex(), 0);
        EXPECT_EQ(panel.GetCurSel(), 1) << "the open macro and its step stay";
    }

    ASSERT_TRUE(
        macro::MacroStore::ExportMacroToFile(RecordOf(u"Empty", {}), folder_ + "empty.macro"));
    dialog_.Answer(folder_ + "empty.macro");
    ClickOn("rv_5_macro_import_btn");
    ASSERT_EQ(editor_->CurrentIndex(), 1);
    EXPECT_EQ(panel.GetCurSel(), 0);
    EXPECT_FALSE(check.GetCheck());
    Enter("rv_5_macro_delay_edit", "500");
    EXPECT_EQ(Describe(std::span(Saved(0).actions.data(), 2)),
              Describe({Press(0x15, 20), Release(0x15, 1)}));
    EXPECT_EQ(Saved(1).actionCount, 0);
}

// --- recording ---

constexpr os::WParam kDown = 0x201, kUp = 0x202, kSideDown = 0x20B, kSideUp = 0x20C;

TEST_F(MacroEditorTest, RecordedStepsAndTheirDelays) {
    struct Case {
        const char* name;
        std::vector<MacroAction> before;  // the macro's steps
        int selected;                     // the step selected at the start; -1 none
        const char* mode;
        const char* defaultDelay;
        std::vector<Event> events;
        std::vector<MacroAction> want;
    };
    const std::vector<MacroAction> eight = {Press(0x04, 11),   Release(0x04, 12), Press(0x05, 13),
                                            Release(0x05, 14), Press(0x06, 15),   Release(0x06, 16),
                                            Press(0x07, 17),   Release(0x07, 1)};
    std::vector<MacroAction> afterThird = eight;
    afterThird[3].delay = 400;  // the step that followed step 3 takes the start's gap
    afterThird.insert(afterThird.begin() + 3, {Press(0x08, 20), Release(0x08, 1)});
    const Case cases[] = {
        {"a gap of 300 ms",
         {},
         -1,
         "rv_5_record_delay_btn",
         "10",
         {{500, 'A', 0}, {300, 'A', 1}},
         {Press(0x04, 300), Release(0x04, 1)}},
        {"a held key repeats its press",
         {},
         -1,
         "rv_5_record_delay_btn",
         "10",
         {{5, 'A', 0}, {500, 'A', 0}, {33, 'A', 0}, {33, 'A', 0}, {1434, 'A', 1}},
         {Press(0x04, 2000), Release(0x04, 1)}},
        {"two events in one millisecond",
         {},
         -1,
         "rv_5_record_delay_btn",
         "10",
         {{5, 'A', 0}, {0, 'A', 1}, {0, 'B', 0}},
         {Press(0x04, 1), Release(0x04, 1), Press(0x05, 1)}},
        {"70 seconds",
         {},
         -1,
         "rv_5_record_delay_btn",
         "10",
         {{5, 'A', 0}, {70000, 'A', 1}},
         {Press(0x04, 25000), Release(0x04, 1)}},
        {"the default delay",
         {},
         -1,
         "rv_5_default_delay_btn",
         "50",
         {{5, 'A', 0}, {9, kDown, 0}, {9, kUp, 0}, {9, 'A', 1}},
         {Press(0x04, 50), Press(0xF1, 50), Release(0xF1, 50), Release(0x04, 1)}},
        {"no delay",
         {},
         -1,
         "rv_5_no_delay_btn",
         "50",
         {{5, 'A', 0}, {900, 'A', 1}},
         {Press(0x04, 1), Release(0x04, 1)}},
        {"side buttons by number",
         {},
         -1,
         "rv_5_no_delay_btn",
         "10",
         {{5, kSideDown, 1}, {5, kSideUp, 1}, {5, kSideDown, 2}, {5, kSideUp, 2}},
         {Press(0xF5, 1), Release(0xF5, 1), Press(0xF4, 1), Release(0xF4, 1)}},
        {"a key the table lacks",
         {},
         -1,
         "rv_5_no_delay_btn",
         "10",
         {{5, os::vk::kMediaPlayPause, 0}},
         {Press(0, 1)}},
        {"after the last step",
         {Press(0x04, 10), Release(0x04, 1)},
         1,
         "rv_5_record_delay_btn",
         "10",
         {{5, 'B', 0}, {7, 'B', 1}},
         {Press(0x04, 10), Release(0x04, 1), Press(0x05, 7), Release(0x05, 1)}},
        {"after step 3 of 8",
         eight,
         2,
         "rv_5_record_delay_btn",
         "10",
         {{400, 'E', 0}, {20, 'E', 1}},
         afterThird},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Open({RecordOf(u"M", c.before)});
        SelectMacro(0);
        ASSERT_EQ(editor_->SelectedStep(), static_cast<int>(c.before.size()) - 1);
        if (c.selected >= 0) SelectStep(c.selected);
        ClickOn(c.mode);
        Get<ui::CEditUI>("rv_5_default_delay_edit").SetText(c.defaultDelay);
        StartRecording();
        Deliver(c.events);
        StopRecording();
        EXPECT_EQ(Describe(editor_->Steps()), Describe(c.want));
        EXPECT_EQ(Describe(std::span(Saved(0).actions.data(),
                                     static_cast<std::size_t>(Saved(0).actionCount))),
                  Describe(c.want));
    }
}

TEST_F(MacroEditorTest, ARecordingStopsAtItsLimits) {
    struct Case {
        const char* name;
        std::uint32_t gapMs;
        std::size_t steps;
    };
    const Case cases[] = {
        {"short gaps: 190 steps", 20, 190},
        {"gaps above 127 ms: 191 units", 200, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Open();
        ClickOn("rv_5_record_delay_btn");
        // No macro open: the recording adds one.
        StartRecording();
        EXPECT_EQ(store_->Size(), 1u);
        std::vector<Event> events;
        for (int i = 0; i < 300; ++i) events.push_back({c.gapMs, 'A', i % 2});
        Deliver(events);
        EXPECT_FALSE(editor_->IsRecording());
        EXPECT_EQ(editor_->Steps().size(), c.steps);
        EXPECT_EQ(Saved(0).actionCount, static_cast<int>(c.steps));
        EXPECT_LT(macro::macroUnits(Saved(0)), macro::kMacroUnitLimit);
        EXPECT_EQ(Get<ui::CCheckBoxUI>("rv_5_macro_record_btn").GetCheck(), false);
    }
}

// The calls a recording makes, the hover rule that keeps the stopping click out, and a close
// while recording, which stops it first.
TEST_F(MacroEditorTest, RecordingCallsTheHookLibrary) {
    Open({RecordOf(u"M", {})});
    SelectMacro(0);
    ClickOn("rv_5_no_delay_btn");
    auto& record = Get<ui::CCheckBoxUI>("rv_5_macro_record_btn");
    StartRecording();
    EXPECT_TRUE(record.GetCheck());
    EXPECT_EQ(record.GetTextKey(), "stop_recording_text");
    EXPECT_EQ(hook_.calls,
              (std::vector<std::string>{"installhook", "enablehook(1)", "mousewheelenable(0)"}));
    EXPECT_EQ(hook_.window, editor_->GetHWND());
    hook_.calls.clear();
    record.DoMouseLeave();
    Deliver({{5, kDown, 0}, {5, kUp, 0}});
    record.DoMouseEnter();
    EXPECT_EQ(hook_.calls, (std::vector<std::string>{"enablemousehook(1)", "enablemousehook(0)"}));
    hook_.calls.clear();
    StopRecording();
    const std::vector<std::string> stop = {"removehook", "removemousehook", "enablemousehook(0)",
                                           "enablehook(0)", "mousewheelenable(0)"};
    EXPECT_EQ(hook_.calls, stop);
    EXPECT_EQ(record.GetTextKey(), "start_recording_text");
    EXPECT_EQ(Describe(editor_->Steps()), Describe({Press(0xF1, 1), Release(0xF1, 1)}));

    // A later event goes nowhere; a new recording takes a press again although the last one
    // ended on the same event.
    Deliver({{5, 'A', 0}});
    StartRecording();
    Deliver({{5, 'A', 0}});
    StopRecording();
    StartRecording();
    Deliver({{5, 'A', 0}});
    EXPECT_EQ(Describe(editor_->Steps()),
              Describe({Press(0xF1, 1), Release(0xF1, 1), Press(0x04, 1), Press(0x04, 1)}));
    hook_.calls.clear();
    editor_->DestroyWindow();
    EXPECT_EQ(hook_.calls, stop);
    EXPECT_EQ(Saved(0).actionCount, 4);
}

TEST_F(MacroEditorTest, KeyCaptureSetsTheSelectedStepsKey) {
    Open({RecordOf(u"M", {Press(0x04, 10), Release(0x04, 1)})});
    SelectMacro(0);
    SelectStep(0);
    Get<ui::CCheckBoxUI>("rv_5_macro_action_edit_check").Activate();
    auto& key = Get<ui::CEditUI>("rv_5_macro_action_edit");
    EXPECT_EQ(key.GetText(), "A");
    hook_.calls.clear();
    key.SetFocus();
    EXPECT_EQ(hook_.calls, (std::vector<std::string>{"installhook", "enablehook(1)"}));
    Deliver({{5, 'Z', 0}, {5, 'Z', 1}});
    EXPECT_EQ(key.GetText(), "Z");
    EXPECT_EQ(RowText(0, "key"), "Z");
    EXPECT_EQ(Saved(0).actions[0].code, 0x1D);
    hook_.calls.clear();
    Get("rv_5_macro_action_list").SetFocus();
    EXPECT_EQ(hook_.calls, (std::vector<std::string>{"removehook", "enablehook(0)"}));
    // Once the field has lost the focus, keys change nothing.
    os::PostMessage(editor_->GetHWND(), platform::kMsgHookEvent, 'Q', 0);
    loop_.RunUntilIdle();
    EXPECT_EQ(Saved(0).actions[0].code, 0x1D);
}

// Where the library cannot capture, the keys of the editor's own window are recorded and
// captured, and the window says so.
TEST_F(MacroEditorTest, WithoutCaptureTheWindowsOwnKeysCount) {
    for (const bool library : {false, true}) {
        SCOPED_TRACE(library ? "installhook gives 0" : "no library");
        TearDown();
        SetUp();
        hook_.installResult = 0;
        Open({RecordOf(u"M", {})}, library);
        SelectMacro(0);
        EXPECT_EQ(editor_->IsCaptureLimited(), !library);
        ClickOn("rv_5_no_delay_btn");
        StartRecording();
        EXPECT_TRUE(editor_->IsCaptureLimited());
        EXPECT_TRUE(Get("label_capture_limited").IsVisible());
        EXPECT_EQ(editor_->SendMessage(ui::kMsgKeyDown, os::vk::kLShift), 1);
        EXPECT_EQ(editor_->SendMessage(ui::kMsgKeyDown, 'H'), 1);
        EXPECT_EQ(editor_->SendMessage(ui::kMsgKeyUp, 'H'), 1);
        EXPECT_EQ(editor_->SendMessage(ui::kMsgKeyUp, os::vk::kLShift), 1);
        StopRecording();
        EXPECT_EQ(Describe(editor_->Steps()),
                  Describe({Press(0xE1, 1), Press(0x0B, 1), Release(0x0B, 1), Release(0xE1, 1)}));
        // Key capture the same way.
        SelectStep(1);
        Get<ui::CCheckBoxUI>("rv_5_macro_action_edit_check").Activate();
        Get<ui::CEditUI>("rv_5_macro_action_edit").SetFocus();
        editor_->SendMessage(ui::kMsgKeyDown, 'J');
        EXPECT_EQ(Saved(0).actions[1].code, 0x0D);
        // Outside a recording or the key field, keys are the window's as usual.
        Get("rv_5_macro_action_list").SetFocus();
        EXPECT_EQ(editor_->SendMessage(ui::kMsgKeyDown, 'K'), 0);
    }
}

// The page's way in: EditMacros shows the editor modally on the store and returns once it has
// closed.
TEST_F(MacroEditorTest, EditMacrosRunsTheEditorModally) {
    store_->Append(RecordOf(u"Reload", {}));
    bool shown = false;
    loop_.SetIdleHandler([&](int depth) {
        auto* editor = dynamic_cast<CRV_5_Macro*>(ui::CWindowWnd::CurrentModal());
        if (editor == nullptr || depth != 1 || shown) return false;
        shown = true;
        ui::CPaintManagerUI& pm = *editor->GetPaintManager();
        EXPECT_EQ(pm.FindControl<ui::CListUI>("rv_5_macro_list")->GetCount(), 1);
        Click(pm, "rv_5_macro_add_btn");
        Click(pm, "btn_exit");
        return true;
    });
    EXPECT_TRUE(macro::EditMacros(owner_, *store_, nullptr));
    EXPECT_TRUE(shown);
    EXPECT_EQ(store_->Size(), 2u);
    EXPECT_EQ(Saved(1).Name(), u"Macro 2");
}

}  // namespace
