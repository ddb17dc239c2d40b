// SPDX-License-Identifier: MIT
// The profile list of the device page: select, add, delete, rename, import, export, restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>

#include "model/profile_store.h"
#include "os/file_dialog.h"
#include "os/text.h"
#include "tests/page/page_fixture.h"
#include "ui/edit_ui.h"
#include "ui/list_ui.h"

namespace {

using testing_support::PageTest;

class ProfilePageTest : public PageTest {
  protected:
    // The base fixture is set up before the scripted file dialog is installed, and TearDown goes
    // the other way round. The global pointer is cleared there because files_ goes away with the
    // fixture.
    void SetUp() override {
        PageTest::SetUp();
        os::SetFileDialog(&files_);
    }
    void TearDown() override {
        os::SetFileDialog(nullptr);
        PageTest::TearDown();
    }
    // Starts on a store of profiles with these names, the first current.
    void StartWith(std::initializer_list<const char16_t*> names) {
        // Writes a store, starts the page on it, then clears the traces of the start. What a test
        // later sees in the messages and in writeAll thus comes from its own actions.
        model::ProfileList list;
        int n = 0;
        for (const char16_t* name : names) {
            auto profile = std::make_unique<model::ProfileSettings>();
            profile->ResetToFactory();
            profile->SetName(name);
            profile->dpiX[0] = 10 + n++;  // tells the profiles apart on the page
            list.push_back(std::move(profile));
        }
        // The store has to be on disk before Started(), which reads it; without one the page would
        // make a profile of its own.
        ASSERT_TRUE(model::ProfileStore(DataFolder()).SaveStore(list, model::StoreHeader{}));
        Started();
        host_->messages.clear();
        // The state is shared with the worker thread, so even a single flag is changed under its
        // mutex.
        std::lock_guard lock(hub_->State().mutex);
        hub_->State().writeAll = false;
    }
    ui::CListUI* List() { return Find<ui::CListUI>("rv_5_list_profile"); }
    // What the user sees. Names() gives what the hub holds and NamesOnDisk() what was saved;
    // comparing them shows a change that reached one and not the others.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < List()->GetCount(); ++i)
            rows.push_back(List()->GetItemAt(i)->GetText());
        return rows;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& p : hub_->Profiles()) names.push_back(os::Utf16ToUtf8(p->Name()));
        return names;
    }
    std::vector<std::string> NamesOnDisk() {
        model::ProfileList saved;
        model::StoreHeader header;
        std::vector<std::string> names;
        // A store that cannot be read gives an empty list, which then fails the comparison with
        // the names expected.
        if (!model::ProfileStore(DataFolder()).ReadStore(saved, header)) return names;
        for (const auto& p : saved) names.push_back(os::Utf16ToUtf8(p->Name()));
        return names;
    }
    // The list, the current index and the current record agree, and the page shows it.
    void ExpectCurrent(std::size_t index) {
        EXPECT_EQ(hub_->CurrentIndex(), index);
        EXPECT_EQ(List()->GetCurSel(), static_cast<int>(index));
        std::lock_guard lock(hub_->State().mutex);
        // Stops before the index is used below, so a list that is too short fails the test instead
        // of being read past its end.
        ASSERT_LT(index, hub_->Profiles().size());
        // Compares addresses, not contents: current points at a record the list owns, so after an
        // add or a delete it has to point at the right one of those still there.
        EXPECT_EQ(hub_->State().current, hub_->Profiles()[index].get());
        // The label depends on the DPI step that StartWith made different for each profile, 10,
        // 11, 12 and so on, so a page still showing another profile is found out.
        EXPECT_EQ(Find("rv_5_label_dpi_1")->GetText(),
                  std::to_string(model::DpiFromStep(hub_->State().current->dpiX[0])));
    }
    bool WriteAll() {
        std::lock_guard lock(hub_->State().mutex);
        return hub_->State().writeAll;
    }
    // Answers the name dialogs that open, one answer each: a name to type and confirm, or
    // nullopt to cancel. A refused name leaves the dialog open for the next answer.
    void AnswerNames(std::vector<std::optional<std::string>> answers) {
        // Replaces answers left from an earlier call, while refusals_ keeps growing. The handler
        // stays installed after this function returns, until it is replaced or cleared.
        names_.assign(answers.begin(), answers.end());
        loop_.SetIdleHandler([this](int) {
            ui::CWindowWnd* dialog = ui::CWindowWnd::CurrentModal();
            if (dialog == nullptr) return false;
            ui::CPaintManagerUI* pm = dialog->GetPaintManager();
            // The name dialog's own message box, refusing a name: note it and close it.
            if (pm->FindControl("edit_name") == nullptr) {
                if (ui::CControlUI* text = pm->FindControl("warning"))
                    refusals_.push_back(text->GetTextKey());
                // The result of the click is passed on, so the handler reports work done only if
                // the button took it.
                return pm->FindControl("btn_ok")->Activate();
            }
            // Out of answers: the dialog is left as it is.
            if (names_.empty()) return false;
            // Copied and taken off the queue before any button is pressed. OK may open the refusal
            // box and bring the handler back in, and by then the next answer has to be at the
            // front.
            const std::optional<std::string> answer = names_.front();
            names_.pop_front();
            if (!answer) return pm->FindControl("btn_cancel")->Activate();
            // Sets the whole text at once, so what a refused answer left in the field does not
            // matter.
            pm->FindControl<ui::CEditUI>("edit_name")->UserSetText(*answer);
            return pm->FindControl("btn_ok")->Activate();
        });
    }

    // The file dialog is reached through a global pointer to this member. Answer() sets the path
    // it will give and Cancel() makes it give none.
    os::ScriptedFileDialog files_;
    std::deque<std::optional<std::string>> names_;
    // Collected over all AnswerNames() calls of a test, in the order the boxes appeared.
    std::vector<std::string> refusals_;  // the name dialog's reasons for refusing a name
};

TEST_F(ProfilePageTest, ChoosingAProfileMakesItCurrentAndWritesItWhole) {
    StartWith({u"Alpha", u"Beta", u"Gamma"});
    // The user's very first choice takes effect.
    ASSERT_TRUE(List()->GetItemAt(2)->Activate());
    ExpectCurrent(2);
    EXPECT_TRUE(WriteAll());
    // Applies() starts counting afresh with each call, so the 1 expected further down stands for
    // the second choice alone.
    EXPECT_EQ(Applies(), 1);
    ASSERT_TRUE(List()->GetItemAt(0)->Activate());
    ExpectCurrent(0);
    EXPECT_EQ(Applies(), 1);
}

TEST_F(ProfilePageTest, AddAsksForANameAndSelectsTheNewProfile) {
    StartWith({u"Alpha", u"Beta"});
    AnswerNames({std::nullopt});
    ASSERT_TRUE(Find("rv_5_profile_add_btn")->Activate());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha", "Beta"}));
    // Cancelling the name dialog must not leave a nameless profile behind or ask for a write to
    // the mouse.
    EXPECT_EQ(Applies(), 0);

    // A duplicate in another case is refused inside the dialog; the next name is taken.
    AnswerNames({"beta", "Delta"});
    // One press of the button uses both answers: "beta" collides with "Beta" and leaves the dialog
    // open, then "Delta" is accepted in the same dialog.
    ASSERT_TRUE(Find("rv_5_profile_add_btn")->Activate());
    EXPECT_EQ(refusals_, std::vector<std::string>{"warn_name_2_text"});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha", "Beta", "Delta"}));
    EXPECT_EQ(Names(), Rows());
    // The new profile goes to the end, so with two before it the index is 2.
    ExpectCurrent(2);
    EXPECT_TRUE(WriteAll());
    EXPECT_EQ(Applies(), 1);
    loop_.SetIdleHandler(nullptr);
}

// The index stays where it was unless it falls off the end. Deleting index 2 of three leaves two
// rows, so the selection drops to 1; deleting index 0 keeps 0, where Beta now stands.
TEST_F(ProfilePageTest, DeleteKeepsOneAndSelectsTheProfileInItsPlace) {
    struct Case {
        std::size_t current;
        int answer;
        std::vector<std::string> rows;
        std::size_t selected;
    };
    const Case cases[] = {
        {2, 1, {"Alpha", "Beta"}, 1},           // the last one: the new last
        {0, 1, {"Beta", "Gamma"}, 0},           // another one: the one that moved up
        {1, 0, {"Alpha", "Beta", "Gamma"}, 1},  // the question cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        StartWith({u"Alpha", u"Beta", u"Gamma"});
        ASSERT_TRUE(List()->GetItemAt(static_cast<int>(c.current))->Activate());
        // Discards the apply that selecting the row asked for, so the check at the end of the case
        // counts only the deletion.
        Applies();
        boxes_.clear();
        boxAnswer_ = c.answer;
        ASSERT_TRUE(Find("rv_5_profile_delete_btn")->Activate());
        EXPECT_EQ(boxes_, std::vector<std::string>{"delete_profile_text"});
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(Names(), c.rows);
        ExpectCurrent(c.selected);
        // The answer doubles as the expected count: 1 confirms and brings one apply, 0 cancels and
        // brings none.
        EXPECT_EQ(Applies(), c.answer);
    }

    StartWith({u"Only"});
    boxes_.clear();
    // The box would be answered with yes, so it is the rule of keeping one profile that saves the
    // row, not a cancelled question.
    boxAnswer_ = 1;
    ASSERT_TRUE(Find("rv_5_profile_delete_btn")->Activate());
    EXPECT_EQ(boxes_, std::vector<std::string>{"one_profile_text"});
    EXPECT_EQ(Rows(), std::vector<std::string>{"Only"});
}

TEST_F(ProfilePageTest, RenameSavesAtOnceWithoutAnApply) {
    StartWith({u"Alpha", u"Beta"});
    ASSERT_TRUE(List()->GetItemAt(1)->Activate());
    // The selection has asked for an apply of its own; it is dropped here so that the count of 0
    // at the end speaks for the rename.
    Applies();
    // Its own name in another case is a duplicate; a new one is taken.
    AnswerNames({"BETA", "Bravo"});
    ASSERT_TRUE(Find("rv_5_profile_rename_btn")->Activate());
    EXPECT_EQ(refusals_, std::vector<std::string>{"warn_name_2_text"});
    loop_.SetIdleHandler(nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha", "Bravo"}));
    // The store may still be being written when the button handler returns, so the file is read
    // only after the saves are through.
    WaitForSaves();
    EXPECT_EQ(NamesOnDisk(), Rows());
    // The new name is for the store alone; nothing is asked of the mouse.
    EXPECT_EQ(Applies(), 0);
}

TEST_F(ProfilePageTest, ImportAddsTheFileUnderAFreeNameAndExportWritesTheRecord) {
    StartWith({u"Alpha", u"Beta"});
    const std::string file = folder_ / "beta.pro";
    // Export takes the current profile, so Beta is selected first.
    ASSERT_TRUE(List()->GetItemAt(1)->Activate());
    Applies();
    files_.Answer(file);
    ASSERT_TRUE(Find("rv_5_profile_export_btn")->Activate());
    // The file is one bare record: the store's header would make it longer.
    ASSERT_EQ(std::filesystem::file_size(file), model::kProfileSize);
    {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses keep this from being read as the declaration of a function.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        const auto record = hub_->Profiles()[1]->ToBytes();
        // With both ends given, std::equal also compares the lengths. The cast is needed where
        // char is signed: a byte 0xFF would be read as -1 and differ from 255.
        EXPECT_TRUE(
            std::equal(bytes.begin(), bytes.end(), record.begin(), record.end(),
                       [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
    }

    // The file carries the name Beta both times. The first import finds it taken and becomes
    // Beta_1; the second finds Beta and Beta_1 taken and becomes Beta_2.
    for (const char* expected : {"Beta_1", "Beta_2"}) {
        files_.Answer(file);
        ASSERT_TRUE(Find("rv_5_profile_import_btn")->Activate());
        EXPECT_EQ(Rows().back(), expected);
        ExpectCurrent(Rows().size() - 1);
        EXPECT_TRUE(WriteAll());
        EXPECT_EQ(Applies(), 1);
    }
    EXPECT_EQ(Names(), Rows());
    // The import is the exported record but for its name.
    model::ProfileSettings imported = *hub_->Profiles().back();
    // The copy gets the exported name back, so the comparison covers the rest of the record. The
    // imported profile in the hub keeps its own.
    imported.SetName(u"Beta");
    EXPECT_TRUE(imported == *hub_->Profiles()[1]);

    // A cancelled dialog changes nothing; a file that is no profile says so.
    files_.Cancel();
    ASSERT_TRUE(Find("rv_5_profile_import_btn")->Activate());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the import opens it. Its 13 characters are no profile record.
    std::ofstream(folder_ / "short.pro") << "not a profile";
    files_.Answer(folder_ / "short.pro");
    boxes_.clear();
    ASSERT_TRUE(Find("rv_5_profile_import_btn")->Activate());
    EXPECT_EQ(boxes_, std::vector<std::string>{"import_failed_text"});
    // The two profiles of the start and the two imports; neither the cancelled dialog nor the
    // short file added a row.
    EXPECT_EQ(Rows().size(), 4u);
    EXPECT_EQ(Applies(), 0);

    // An export that cannot be written says so.
    files_.Answer(folder_ / "no-such-folder/x.pro");
    boxes_.clear();
    ASSERT_TRUE(Find("rv_5_profile_export_btn")->Activate());
    EXPECT_EQ(boxes_, std::vector<std::string>{"export_failed_text"});
}

TEST_F(ProfilePageTest, ADamagedProfileFileIsRefusedWithAWordAndNothingIsWritten) {
    StartWith({u"Alpha"});
    // Taken after the start, so whatever the start itself writes is already in it.
    const auto storeBefore = testing_support::ReadBytes(DataFolder() + "rv_5/pro.data");
    // Random bytes, and a profile whose one left click went to a macro.
    std::vector<std::uint8_t> junk(model::kProfileSize);
    // A fixed seed makes the same junk in every run. The file has the full size of a record, so it
    // has to be refused for its contents, and with another message than a file of the wrong
    // length.
    std::mt19937 draw(4);
    for (auto& b : junk) b = static_cast<std::uint8_t>(draw());
    testing_support::WriteBytes(folder_ / "junk.pro", junk);
    model::ProfileSettings noLeftClick;
    noLeftClick.ResetToFactory();
    noLeftClick.buttons[0].function = model::kFunctionMacro;
    noLeftClick.buttons[0].macroActionCount = 1;
    noLeftClick.buttons[0].macroActions[0].kind = macro::kKindPress;
    // The export writes the record without objecting to it; the refusal is expected on import.
    ASSERT_TRUE(model::ProfileStore::ExportProfileToFile(noLeftClick, folder_ / "macro.pro"));

    for (const char* file : {"junk.pro", "macro.pro"}) {
        SCOPED_TRACE(file);
        files_.Answer(folder_ / file);
        boxes_.clear();
        ASSERT_TRUE(Find("rv_5_profile_import_btn")->Activate());
        EXPECT_EQ(boxes_, std::vector<std::string>{"import_refused_text"});
        EXPECT_EQ(Rows(), std::vector<std::string>{"Alpha"});
        ExpectCurrent(0);
        // StartWith cleared the flag, so finding it set would mean that the refused file had got
        // as far as a selection.
        EXPECT_FALSE(WriteAll());
        EXPECT_EQ(Applies(), 0);
    }
    // A refused profile must not leave its macro behind: neither in the list in memory nor, as
    // checked below, in a file.
    EXPECT_TRUE(hub_->Macros().Empty());
    EXPECT_EQ(testing_support::ReadBytes(DataFolder() + "rv_5/pro.data"), storeBefore);
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "rv_5/macro.data"));
}

// The button's macro has the same name as one already in the list. It must not be bound to that
// one, so it is added as a second macro under a free name, and the button is made to refer to it
// by name and by index.
TEST_F(ProfilePageTest, AnImportedMacroButtonGetsAMacroOfItsOwn) {
    StartWith({u"Alpha"});
    macro::MacroRecord existing;
    existing.SetName(u"Reload");
    // Takes index 0, so the macro that comes with the import is expected at index 1.
    hub_->Macros().Append(existing);
    auto profile = std::make_unique<model::ProfileSettings>();
    profile->ResetToFactory();
    profile->SetName(u"Shared");
    model::ButtonSlot& slot = profile->buttons[2];
    slot.function = model::kFunctionMacro;
    model::SetFixedText(slot.macroName, u"Reload");
    slot.macroActionCount = 2;
    const std::string file = folder_ / "shared.pro";
    ASSERT_TRUE(model::ProfileStore::ExportProfileToFile(*profile, file));

    files_.Answer(file);
    ASSERT_TRUE(Find("rv_5_profile_import_btn")->Activate());
    ASSERT_EQ(hub_->Macros().Size(), 2u);
    const model::ButtonSlot& bound = hub_->Profiles().back()->buttons[2];
    EXPECT_EQ(model::FixedText(bound.macroName), u"Reload_1");
    EXPECT_EQ(bound.macroIndex, 1);
    EXPECT_EQ(hub_->Macros().At(1).Name(), u"Reload_1");
    // The page counts buttons from 1, so slot 2 is shown on key 3.
    EXPECT_EQ(Find("rv_5_btn_key_3")->GetText(), "Macro: Reload_1");
}

TEST_F(ProfilePageTest, RestoreAsksThenResetsTheCurrentProfile) {
    StartWith({u"Alpha"});
    {
        // Both values are moved away from those of a fresh profile, so that a restore can be told
        // from doing nothing.
        std::lock_guard lock(hub_->State().mutex);
        hub_->State().current->lightMode = 7;
        hub_->State().current->dpiX[0] = 99;
    }
    // The cancelled question has to come first: after a restore there would be no changed values
    // left for it to preserve.
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        boxAnswer_ = answer;
        boxes_.clear();
        ASSERT_TRUE(Find("rv_5_btn_reset")->Activate());
        EXPECT_EQ(boxes_, std::vector<std::string>{"restore_text"});
        model::ProfileSettings now;
        {
            // Copied under the lock, which is released before the checks below; WriteAll() takes
            // the same mutex and could not do so while it is held here.
            std::lock_guard lock(hub_->State().mutex);
            now = *hub_->State().current;
        }
        EXPECT_EQ(now.lightMode, answer == 1 ? 0 : 7);
        // The reset spares the name.
        EXPECT_EQ(now.Name(), u"Alpha");
        EXPECT_EQ(WriteAll(), answer == 1);
        EXPECT_EQ(Applies(), answer);
    }
    // The label was made from the changed step before, so it also shows that the page was
    // refreshed after the restore.
    EXPECT_EQ(Find("rv_5_label_dpi_1")->GetText(), "800");
}

// A question or the name dialog stays open while varokctl selects another profile, or the
// profile goes: the answer is for the profile selected when it was asked. It reaches the mouse
// only while that profile is current; otherwise the store takes it.
TEST_F(ProfilePageTest, AnAnswerIsForTheProfileSelectedWhenItWasAsked) {
    enum class Action { kDelete, kRestore, kRename };
    struct Case {
        Action action;
        bool goes;  // the profile asked about is deleted meanwhile
        std::vector<std::string> names;
        std::size_t current;
        const char* box;  // the notice after the answer, if any
    };
    // Alpha, at index 0, is the profile asked about in every case. If Gamma is selected meanwhile
    // and Alpha then deleted, Gamma moves from index 2 to 1. If Alpha itself goes first, Beta
    // takes index 0, and the late answer must not hit Beta in its place.
    const Case cases[] = {
        {Action::kDelete, false, {"Beta", "Gamma"}, 1, nullptr},
        {Action::kRestore, false, {"Alpha", "Beta", "Gamma"}, 2, nullptr},
        {Action::kRename, false, {"Renamed", "Beta", "Gamma"}, 2, nullptr},
        {Action::kDelete, true, {"Beta", "Gamma"}, 0, "profile_gone_text"},
        {Action::kRestore, true, {"Beta", "Gamma"}, 0, "profile_gone_text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.action) << " " << c.goes);
        StartWith({u"Alpha", u"Beta", u"Gamma"});
        // One value for all three, so a restore that hits the wrong profile shows as a 0 where a 7
        // is expected.
        for (const auto& p : hub_->Profiles()) p->lightMode = 7;
        bool done = false;
        auto meanwhile = [&] {
            // The message box function runs again for the notice that the profile is gone; the
            // change must happen only once.
            if (done) return;
            done = true;
            if (c.goes) {
                // Alpha is still current at this point, so it is the one deleted.
                ASSERT_TRUE(hub_->DeleteCurrentProfile());
                ASSERT_TRUE(hub_->SaveProfiles());
            } else {
                ASSERT_TRUE(hub_->SelectProfile(2));
            }
            // As the program takes a change made over its socket: shown, and applied.
            page_->ProfilesChanged();
        };
        boxes_.clear();
        // Stands in for the box: the change is made before the answer is returned, so the page
        // gets its yes only after the selection has moved or the profile has gone.
        page_->SetMessageBox(
            [&](os::WindowHandle, const std::string&, const std::string& text, const std::string&) {
                boxes_.push_back(text);
                meanwhile();
                return 1;
            });
        // Serves the rename, which asks through a real modal dialog. Delete and restore are
        // answered by the function above and give this handler no window to act on.
        loop_.SetIdleHandler([&](int) {
            ui::CWindowWnd* dialog = ui::CWindowWnd::CurrentModal();
            if (dialog == nullptr || done) return false;
            meanwhile();
            ui::CPaintManagerUI* pm = dialog->GetPaintManager();
            pm->FindControl<ui::CEditUI>("edit_name")->UserSetText("Renamed");
            return pm->FindControl("btn_ok")->Activate();
        });
        const char* button = c.action == Action::kDelete    ? "rv_5_profile_delete_btn"
                             : c.action == Action::kRestore ? "rv_5_btn_reset"
                                                            : "rv_5_profile_rename_btn";
        // Returns only after the question has been answered, so the change made meanwhile has
        // already happened when done is checked.
        ASSERT_TRUE(Find(button)->Activate());
        loop_.SetIdleHandler(nullptr);
        ASSERT_TRUE(done);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(Rows(), c.names);
        WaitForSaves();
        EXPECT_EQ(NamesOnDisk(), c.names);
        EXPECT_EQ(hub_->CurrentIndex(), c.current);
        if (c.box != nullptr) {
            // The last box is the notice; the question came before it.
            EXPECT_EQ(boxes_.back(), c.box);
        } else {
            // A delete or restore shows its question and nothing else; the rename shows no message
            // box at all.
            EXPECT_TRUE(boxes_.size() <= 1u);
        }
        EXPECT_EQ(Applies(), 1) << "only the change made meanwhile is applied";
        // Only a restore of Alpha, while it was there, sets an effect back.
        for (const auto& p : hub_->Profiles()) {
            const bool restored = c.action == Action::kRestore && !c.goes && p->Name() == u"Alpha";
            EXPECT_EQ(p->lightMode, restored ? 0 : 7) << os::Utf16ToUtf8(p->Name());
        }
        model::ProfileList saved;
        model::StoreHeader header;
        ASSERT_TRUE(model::ProfileStore(DataFolder()).ReadStore(saved, header));
        // Alpha is no longer current by the time it is restored, so the reset has to be found in
        // the store.
        if (c.action == Action::kRestore && !c.goes) {
            EXPECT_EQ(saved[0]->lightMode, 0);
        }
        // Ends this case's page and hub, and with them the message box function that refers to
        // locals of the loop body. The loop then runs dry before the folder is removed, so the
        // next case starts without a store.
        host_.reset();
        page_.reset();
        hub_.reset();
        loop_.RunUntilIdle();
        std::filesystem::remove_all(DataFolder());
    }
}

}  // namespace
