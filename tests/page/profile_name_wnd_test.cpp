// SPDX-License-Identifier: MIT
// The profile name dialog as the page runs it (AskProfileName), typed into and clicked the way
// a user would, with the warnings it raises answered like any message box, on a virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "model/profile_store.h"
#include "os/clock.h"
#include "os/text.h"
#include "page/profile_name_wnd.h"
#include "ui/edit_ui.h"
#include "ui/manual_event_loop.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"

namespace {

// Stands in for the main window that owns the dialog.
class OwnerWindow : public ui::CWindowWnd {
  public:
    const char* GetWindowClassName() const override { return "OwnerWnd"; }
};

// What the caller holds before the run; a run that gives no name must leave it.
const std::u16string kUntouched = u"untouched";

// Only the names are set here; the rest of each record keeps what its constructor gives it. The
// list owns the records, so it has to outlive the run it is passed to.
model::ProfileList Profiles(std::initializer_list<const char16_t*> names) {
    model::ProfileList list;
    for (const char16_t* name : names) {
        list.push_back(std::make_unique<model::ProfileSettings>());
        list.back()->SetName(name);
    }
    return list;
}

using Turn = std::function<void(ui::CPaintManagerUI&)>;

// A missing control ends only this helper, because ASSERT_NE returns from the function it stands
// in; the turn that called it carries on. Activate() has to report success too, so a button that
// is there but takes no click is also noticed.
void Click(ui::CPaintManagerUI& pm, const char* name) {
    ui::CControlUI* control = pm.FindControl(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_TRUE(control->Activate()) << name;
}

// ASSERT_NE returns without a value, which a function returning a reference cannot do, so the
// check here is an EXPECT_NE.
ui::CEditUI& NameEdit(ui::CPaintManagerUI& pm) {
    auto* edit = pm.FindControl<ui::CEditUI>("edit_name");
    EXPECT_NE(edit, nullptr);
    return *edit;
}

// Types `text` over the field, one key at a time, and presses OK.
Turn TypeAndOk(std::string text) {
    // The text is captured by value because the turn runs later, inside the modal loop, when the
    // parameter of TypeAndOk is long gone.
    return [text](ui::CPaintManagerUI& pm) {
        ui::CEditUI& edit = NameEdit(pm);
        // After a refusal the field may still hold the earlier text. With all of it selected, the
        // first key replaces it, so "ALPHA" followed by "Alpha 2" gives "Alpha 2" and not both
        // joined.
        edit.SetSelAll();
        edit.UserTypeText(text);
        Click(pm, "btn_ok");
    };
}

// Serves as a last turn that ends a dialog a refusal left open, and is also called directly from
// inside other turns.
const Turn kCancel = [](ui::CPaintManagerUI& pm) { Click(pm, "btn_cancel"); };

class ProfileNameTest : public ::testing::Test {
  protected:
    // The resource manager is one instance shared by the tests in this program, so it is reset
    // before the language is loaded. The resource path comes first, as the language file is named
    // relative to it.
    void SetUp() override {
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        ui::CResourceManager::GetInstance()->Reset();
        ui::CResourceManager::GetInstance()->LoadLanguage("lan/EN.xml");
        owner_.Create(0, {}, ui::kWsPopup | ui::kWsVisible, 0, 100, 50, 900, 700);
    }
    // The idle handler goes first, so that the loop run below cannot call into a finished test.
    // The loop then handles what destroying the owner left in the queue, while the paint manager
    // and the resources still exist.
    void TearDown() override {
        loop_.SetIdleHandler(nullptr);
        owner_.DestroyWindow();
        loop_.RunUntilIdle();
        ui::CPaintManagerUI::Term();
        ui::CResourceManager::GetInstance()->Reset();
    }

    // What one call of Ask() observed. A turn and a warning are counted apart: answering a message
    // box does not use up a turn.
    struct Run {
        bool ok = false;
        std::u16string name;                // what the caller holds afterwards
        std::vector<std::string> warnings;  // message keys of the boxes shown, in order
        std::size_t turns = 0;              // user turns taken while the dialog was open
    };

    // Runs the dialog; each idle round while it is open takes the next of `turns`, and every
    // message box it shows is answered with OK after its texts and owner have been noted.
    Run Ask(const model::ProfileList& profiles, std::vector<Turn> turns,
            const char* titleKey = "profile_name_1_text") {
        // AskProfileName does not return until the dialog has ended, so the idle handler is the
        // only way to act on it meanwhile. At depth 1 the dialog itself is on top and takes a
        // turn; at depth 2 its message box is, and gets noted and answered. The handler returns
        // true when it did something and false when it had nothing to do.
        Run run;
        run.name = kUntouched;
        loop_.SetIdleHandler([&](int depth) {
            ui::CWindowWnd* modal = ui::CWindowWnd::CurrentModal();
            // Before the dialog opens and after it has closed there is no modal window to act on.
            if (modal == nullptr) return false;
            ui::CPaintManagerUI& pm = *modal->GetPaintManager();
            if (depth == 2 && std::string(modal->GetWindowClassName()) == "MsgWnd") {
                run.warnings.push_back(pm.FindControl("warning")->GetTextKey());
                EXPECT_EQ(pm.FindControl("warning_title")->GetTextKey(), "warning_title_text");
                EXPECT_EQ(modal->GetOwner(), dialog_) << "the box must belong to the dialog";
                Click(pm, "btn_ok");
                return true;
            }
            // With the turns used up the user does nothing more. A turn is not taken at another
            // depth either, so typing never goes to a message box.
            if (depth != 1 || run.turns >= turns.size()) return false;
            // Noted before the turn runs: the turns look the dialog up by this handle, and the
            // owner of a later message box is compared with it.
            dialog_ = modal->GetHWND();
            // The count goes up before the turn is called. Should pressing OK run the message box
            // from inside the turn, a nested idle round then finds the next turn and not the same
            // one again.
            turns[run.turns++](pm);
            return true;
        });
        // run.name goes in as kUntouched and is handed over for the result, so afterwards it shows
        // whether the dialog wrote to it.
        run.ok = page::AskProfileName(owner_, titleKey, profiles, run.name);
        // The handler refers to locals of this function, so it must be gone before they are.
        loop_.SetIdleHandler(nullptr);
        return run;
    }

    // Declared before the loop, which is constructed from it; members are destroyed in reverse, so
    // the clock also outlives the loop.
    os::VirtualClock clock_;
    ui::CManualEventLoop loop_{clock_};
    OwnerWindow owner_;
    // Handle of the dialog that took the latest turn. It stays set after that dialog has closed.
    os::WindowHandle dialog_ = 0;
};

// Each case opens a dialog of its own on the same three profiles. The warning key tells which
// check refused the name, so blank names and duplicates cannot be mistaken for each other.
TEST_F(ProfileNameTest, RefusedNamesKeepTheDialogOpenAndAcceptedOnesComeBack) {
    const model::ProfileList profiles = Profiles({u"Alpha", u"Ćwiczenie", u"Beta"});
    const std::string x99(99, 'x');
    const std::string emoji = "\xF0\x9F\x98\x80";  // one code point, two UTF-16 units
    struct Case {
        const char* name;
        std::string typed;
        const char* warning;  // nullptr: accepted
        std::u16string stored;
    };
    const Case cases[] = {
        {"empty", "", "warn_name_1_text", {}},
        {"only spaces", "   ", "warn_name_1_text", {}},
        {"only blanks of other kinds", "\t\xC2\xA0\xE3\x80\x80", "warn_name_1_text", {}},
        {"exact duplicate", "Alpha", "warn_name_2_text", {}},
        {"duplicate in another case", "aLPHA", "warn_name_2_text", {}},
        {"non-ASCII duplicate in another case", "ćwiczenie", "warn_name_2_text", {}},
        {"duplicate behind blanks", "  beta ", "warn_name_2_text", {}},
        {"new", "Gamma", nullptr, u"Gamma"},
        {"new non-ASCII", "Ćwiczenie 2", nullptr, u"Ćwiczenie 2"},
        {"blanks at the ends are dropped, inner ones kept", "  New  one ", nullptr, u"New  one"},
        {"99 characters", x99, nullptr, std::u16string(99, u'x')},
        {"the 100th character is not taken", x99 + "y", nullptr, std::u16string(99, u'x')},
        // 99 characters, 100 UTF-16 units: the pair that does not fit goes whole.
        {"a last character that would not fit the record", std::string(98, 'a') + emoji, nullptr,
         std::u16string(98, u'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // kCancel is there for the refusals: it closes the dialog that is still open. An accepted
        // name ends the run after one turn and leaves kCancel unused, so the number of turns, 2 or
        // 1, tells whether the dialog stayed.
        const Run run = Ask(profiles, {TypeAndOk(c.typed), kCancel});
        if (c.warning != nullptr) {
            EXPECT_FALSE(run.ok);
            EXPECT_EQ(run.warnings, std::vector<std::string>{c.warning});
            EXPECT_EQ(run.turns, 2u) << "the dialog closed on a refused name";
            EXPECT_EQ(run.name, kUntouched);
        } else {
            EXPECT_TRUE(run.ok);
            EXPECT_TRUE(run.warnings.empty());
            EXPECT_EQ(run.turns, 1u);
            EXPECT_EQ(run.name, c.stored) << os::Utf16ToUtf8(run.name);
        }
    }
}

// AskProfileName is given the title, the list and the name to fill, but not which profile is being
// renamed. The profile's own name is therefore compared like the others, and the rename title
// makes no exception for it.
TEST_F(ProfileNameTest, RenamingToItsOwnNameInAnyCaseIsADuplicate) {
    const model::ProfileList profiles = Profiles({u"Alpha"});
    for (const char* typed : {"Alpha", "alpha"}) {
        SCOPED_TRACE(typed);
        const Run run = Ask(profiles, {TypeAndOk(typed), kCancel}, "profile_name_2_text");
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.warnings, std::vector<std::string>{"warn_name_2_text"});
    }
}

TEST_F(ProfileNameTest, AfterAWarningTheUserCanCorrectTheName) {
    const model::ProfileList profiles = Profiles({u"Alpha"});
    const Run run = Ask(profiles, {TypeAndOk(""), TypeAndOk("ALPHA"), TypeAndOk("Alpha 2")});
    EXPECT_TRUE(run.ok);
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(run.warnings, (std::vector<std::string>{"warn_name_1_text", "warn_name_2_text"}));
    EXPECT_EQ(run.name, u"Alpha 2");
}

// The field has the focus when the dialog opens, and Enter in it is OK, refusals included.
TEST_F(ProfileNameTest, TheNameIsTypedAtOnceAndEnterConfirmsIt) {
    const model::ProfileList profiles = Profiles({u"Alpha"});
    auto typeAndEnter = [](std::string text) -> Turn {
        return [text](ui::CPaintManagerUI& pm) {
            ui::CEditUI& edit = NameEdit(pm);
            // Checked in both turns: the second comes after the refusal of "alpha", so the focus
            // has to be back in the field once the message box has closed.
            EXPECT_TRUE(edit.IsFocused());
            edit.SetSelAll();
            edit.UserTypeText(text);
            edit.UserReturn();
        };
    };
    const Run run = Ask(profiles, {typeAndEnter("alpha"), typeAndEnter("Bravo")});
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.warnings, std::vector<std::string>{"warn_name_2_text"});
    EXPECT_EQ(run.name, u"Bravo");
}

TEST_F(ProfileNameTest, OpensTitledAndCentredOnItsOwner) {
    const model::ProfileList profiles = Profiles({u"Alpha"});
    for (const char* key : {"profile_name_1_text", "profile_name_2_text"}) {
        SCOPED_TRACE(key);
        // The checks run inside the only turn, while the dialog is open; its position and the
        // disabled owner cannot be seen afterwards.
        const Run run =
            Ask(profiles, {[&](ui::CPaintManagerUI& pm) {
                    auto* dialog = ui::CWindowWnd::FromHandle(dialog_);
                    ASSERT_NE(dialog, nullptr);
                    EXPECT_TRUE(dialog->IsVisible());
                    EXPECT_EQ(dialog->GetOwner(), owner_.GetHWND());
                    EXPECT_FALSE(owner_.IsEnabled());
                    const ui::Rect rc = dialog->GetWindowRect();
                    const ui::Rect on = owner_.GetWindowRect();
                    EXPECT_GT(rc.Width(), 0);
                    // Left plus right is twice the centre, so centres are compared without
                    // halving. An owner from 0 to 900 gives 900; a dialog 301 wide at 299 gives
                    // 299 + 600 = 899, and the difference of 1 is the half pixel an odd width
                    // leaves.
                    EXPECT_NEAR(rc.left + rc.right, on.left + on.right, 1);
                    EXPECT_NEAR(rc.top + rc.bottom, on.top + on.bottom, 1);
                    ui::CControlUI* title = pm.FindControl("title_string");
                    EXPECT_EQ(title->GetText(), ui::CResourceManager::GetInstance()->GetText(key));
                    // The comparison above would also hold if both sides were the bare key, as for
                    // a text that was not found. This one requires a real title.
                    EXPECT_NE(title->GetText(), key);
                    EXPECT_EQ(NameEdit(pm).GetTextKey(), "");
                    kCancel(pm);
                }},
                key);
        EXPECT_EQ(run.turns, 1u);
        // The owner was disabled during the run and has to accept input again once the dialog is
        // gone.
        EXPECT_TRUE(owner_.IsEnabled());
    }
}

// A name that would pass the checks is typed before each end, so the way the dialog closes is the
// only reason for getting none.
TEST_F(ProfileNameTest, EveryOtherEndGivesNoName) {
    const model::ProfileList profiles = Profiles({u"Alpha"});
    struct Case {
        const char* name;
        Turn end;
    };
    const Case cases[] = {
        {"btn_cancel", kCancel},
        {"btn_exit", [](ui::CPaintManagerUI& pm) { Click(pm, "btn_exit"); }},
        {"the window's own close",
         [this](ui::CPaintManagerUI&) {
             // Posted rather than sent, so the close is handled from the message queue after the
             // turn has returned.
             ui::CWindowWnd::FromHandle(dialog_)->PostMessage(ui::kMsgSysCommand, ui::kScClose);
         }},
        // A close with 1 that did not come through the checks must not pass as OK.
        {"a close with 1 from elsewhere",
         [this](ui::CPaintManagerUI&) { ui::CWindowWnd::FromHandle(dialog_)->Close(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run run = Ask(profiles, {[&](ui::CPaintManagerUI& pm) {
                                NameEdit(pm).UserTypeText("Fresh");
                                c.end(pm);
                            }});
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.turns, 1u);
        EXPECT_TRUE(run.warnings.empty());
        EXPECT_EQ(run.name, kUntouched);
    }
}

TEST_F(ProfileNameTest, WithoutItsSkinTheDialogGivesNoName) {
    // Needs no undoing here, as SetUp sets the path again for the next test.
    ui::CPaintManagerUI::SetResourcePath("/nonexistent/");
    const model::ProfileList profiles = Profiles({});
    // The turn would give a valid name if a dialog opened. That it is never taken shows that the
    // call returned without running one.
    const Run run = Ask(profiles, {TypeAndOk("Gamma")});
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.turns, 0u) << "an empty dialog was run modally";
    EXPECT_EQ(run.name, kUntouched);
    EXPECT_TRUE(owner_.IsEnabled());
}

}  // namespace
