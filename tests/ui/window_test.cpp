// SPDX-License-Identifier: MIT
// Windows on the manual loop: timers, modal runs, menus, the tray icon, virtual windows,
// language reloads and the end of the loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/ui/ui_fixture.h"
#include "ui/dialog_builder.h"
#include "ui/edit_ui.h"
#include "ui/event_loop.h"
#include "ui/list_label_element_ui.h"
#include "ui/menu_wnd.h"
#include "ui/notify_pump.h"
#include "ui/slider_ui.h"
#include "ui/tray_icon.h"
#include "ui/view.h"

namespace ui_test {
namespace {

using WindowTest = UiTest;

// An id appears once for each time its timer fired, in order of arrival, so the size of the result
// counts firings. TestWindow records a window timer but leaves handled false for it.
std::vector<os::WParam> TimerIds(const TestWindow& w) {
    std::vector<os::WParam> ids;
    for (const auto& m : w.messages) {
        if (m.message == ui::kMsgTimer) ids.push_back(m.wParam);
    }
    return ids;
}

TEST_F(WindowTest, CreateBuildsTheSkinAndRunsTheInitHookOnce) {
    auto main = MakeMain();
    EXPECT_TRUE(main->IsSkinLoaded());
    EXPECT_EQ(main->inits, 1);
    EXPECT_TRUE(main->IsVisible());
    // The skin's size replaces the size asked for.
    EXPECT_EQ(main->GetWindowRect(), (ui::Rect{0, 0, 400, 300}));
    main->CenterWindow();
    // The 400 by 300 window ends up with its centre at (960, 520), the point the owned window
    // below is measured against.
    EXPECT_EQ(main->GetWindowRect(), (ui::Rect{760, 370, 1160, 670}));

    TestWindow missing("no_such_skin.xml");
    // A skin that cannot be loaded does not fail Create: the window exists without controls, and
    // with no skin to set a size it keeps the 100 by 80 asked for.
    EXPECT_NE(missing.Create(main->GetHWND(), "", ui::kWsPopup, 0, 0, 0, 100, 80), 0u);
    EXPECT_FALSE(missing.IsSkinLoaded());
    EXPECT_EQ(missing.Find("ok_btn"), nullptr);
    // Centred on its owner.
    missing.CenterWindow();
    // The owner's centre is (960, 520); half of 100 by 80 taken off gives the corner (910, 480).
    EXPECT_EQ(missing.GetWindowRect(), (ui::Rect{910, 480, 1010, 560}));
}

TEST_F(WindowTest, ATimerSetAgainRestarts) {
    auto main = MakeMain();
    ui::CPaintManagerUI* pm = main->GetPaintManager();
    pm->SetTimer(593, 500);
    loop.AdvanceMs(400);
    // The first setting would have fired at 500 ms. Set again at 400 ms, the timer is due at 900
    // ms, so silence at 899 ms and one firing a millisecond later prove that the old deadline is
    // gone.
    pm->SetTimer(593, 500);
    loop.AdvanceMs(499);
    EXPECT_TRUE(TimerIds(*main).empty());
    loop.AdvanceMs(1);
    EXPECT_EQ(TimerIds(*main), std::vector<os::WParam>{593});
    pm->KillTimer(593);
    // Ten periods of 500 ms pass; the count staying at one shows that the killed timer does not
    // repeat.
    loop.AdvanceMs(5000);
    EXPECT_EQ(TimerIds(*main).size(), 1u);

    // Control timers raise "timer" from the control and restart the same way, and never reach
    // the window's own timer handling.
    Recorder rec;
    pm->AddNotifier(&rec);
    ui::CControlUI* slider = main->Find("slider");
    pm->SetTimer(slider, 28, 50);
    loop.AdvanceMs(30);
    // Same check for a control timer: set again after 30 ms it is due at 80 ms, so nothing may
    // arrive by 79 ms although the first setting ran out at 50 ms.
    pm->SetTimer(slider, 28, 50);
    loop.AdvanceMs(49);
    EXPECT_TRUE(rec.seen.empty());
    loop.AdvanceMs(1);
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].type, "timer");
    EXPECT_EQ(rec.seen[0].wParam, 28u);
    // The one entry is still the firing of 593 from above; the control's timer 28 added none.
    EXPECT_EQ(TimerIds(*main).size(), 1u);
    // A control that goes takes its timers with it.
    slider->GetParent()->Remove(slider);
    loop.AdvanceMs(500);
    EXPECT_EQ(rec.seen.size(), 1u);
}

TEST_F(WindowTest, ModalRunReturnsCloseResultWhileTheMainWindowKeepsWorking) {
    auto main = MakeMain();
    main->GetPaintManager()->SetTimer(52, 2000);
    TestWindow dialog("test_dialog.xml", "DialogTest");
    ASSERT_NE(dialog.Create(main->GetHWND(), "", ui::kUiWndStyleDialog, 0x80, 0, 0, 800, 800), 0u);

    int step = 0;
    // Starts as true so that the check after the run also fails if the idle handler was never
    // called.
    bool mainEnabledDuringModal = true;
    // -1 means no answer yet. The main window answers with twice the wParam, here 42, so a
    // negative value cannot be a real reply.
    std::atomic<os::LResult> sent{-1};
    std::thread sender;
    // The handler is a small state machine called whenever the loop has nothing to do. Step 0
    // starts the other threads, step 1 waits for the sender, step 2 waits for the timer and then
    // clicks OK. Returning true keeps the loop going at the present virtual time; returning false
    // lets the clock move on to the next timer.
    loop.SetIdleHandler([&](int depth) {
        EXPECT_EQ(depth, 1);
        mainEnabledDuringModal = main->IsEnabled();
        if (step == 0) {
            ++step;
            // Other threads post and send to the main window while the dialog runs; the
            // sender waits until the modal run has handled its message.
            const os::WindowHandle target = main->GetHWND();
            // Joining at once puts 1293 in the queue before the sender exists, which fixes the
            // order checked below. The sender itself must not be joined here: SendMessage waits
            // for this thread to handle 1294, so both would wait for ever.
            std::thread([target] { os::PostMessage(target, 1293, 3, 0); }).join();
            sender = std::thread([target, &sent] { sent = os::SendMessage(target, 1294, 21, 0); });
            return true;
        }
        if (step == 1) {
            // Returning false here could let the clock run to the 2000 ms timer before the sender
            // is served, and the timer would then come before 1294 in the recorded messages.
            if (sent.load() < 0) return true;  // the sending thread has not been served yet
            sender.join();
            ++step;
            return true;
        }
        if (step == 2 && TimerIds(*main).size() == 1) {
            ++step;
            // The click goes through TestWindow::OnClick, which calls Close(1); that 1 is what
            // ShowModal returns.
            dialog.Find("btn_ok")->Activate();
            return true;
        }
        return false;  // lets virtual time run to the main window's timer
    });
    EXPECT_EQ(dialog.ShowModal(), 1);
    EXPECT_FALSE(mainEnabledDuringModal);
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_EQ(dialog.finals, 1);
    ASSERT_GE(main->messages.size(), 3u);
    EXPECT_EQ(main->messages[0].message, 1293u);
    EXPECT_EQ(main->messages[0].wParam, 3u);
    EXPECT_EQ(main->messages[1].message, 1294u);
    EXPECT_EQ(sent.load(), 42);
    EXPECT_EQ(TimerIds(*main), std::vector<os::WParam>{52});
    // Only the wait for timer 52 moved the virtual clock; the messages and the thread work took no
    // virtual time.
    EXPECT_EQ(clock.NowMs(), 2000u);

    // Cancel returns 0; a window that deletes itself on close still hands back its result.
    auto* heap = new TestWindow("test_dialog.xml", "HeapDialog");
    // OnFinalMessage now deletes the object, so heap must not be used once ShowModal has returned.
    // The handler finds the dialog through CurrentModal instead of keeping the pointer, and does
    // nothing when no modal run is open.
    heap->selfDelete = true;
    heap->Create(main->GetHWND(), "", ui::kUiWndStyleDialog, 0x80, 0, 0, 800, 800);
    loop.SetIdleHandler([](int) {
        auto* modal = dynamic_cast<TestWindow*>(ui::CWindowWnd::CurrentModal());
        if (modal == nullptr) return false;
        modal->Find("btn_cancel")->Activate();
        return true;
    });
    EXPECT_EQ(heap->ShowModal(), 0);
    EXPECT_EQ(ui::CWindowWnd::CurrentModal(), nullptr);
}

TEST_F(WindowTest, AModalRunThatNothingCanEndGivesUp) {
    auto main = MakeMain();
    TestWindow dialog("test_dialog.xml");
    dialog.Create(main->GetHWND(), "", ui::kUiWndStyleDialog, 0, 0, 0, 10, 10);
    // With no idle handler, message or timer left, nothing could ever close the dialog. ShowModal
    // then returns -1, apart from the 0 and 1 the buttons give, leaves the dialog open and enables
    // the owner again.
    EXPECT_EQ(dialog.ShowModal(), -1);
    EXPECT_TRUE(dialog.IsWindow());
    EXPECT_TRUE(main->IsEnabled());

    // A repeating timer cannot keep it running for ever either.
    loop.SetModalTimeLimitMs(60000);
    main->GetPaintManager()->SetTimer(595, 30);
    EXPECT_EQ(dialog.ShowModal(), -1);
}

TEST_F(WindowTest, MenuClickReachesTheOwnerAsMenuCommandWithTheItemName) {
    ui::CResourceManager::GetInstance()->LoadLanguage("lan/T1.xml");
    auto main = MakeMain();
    ui::CMenuWnd menu;
    ASSERT_TRUE(menu.Init(nullptr, "test_menu.xml", {100, 200}, main->GetPaintManager(), nullptr,
                          ui::eMenuAlignment_Left | ui::eMenuAlignment_Top));
    EXPECT_EQ(menu.GetVisibleItemCount(), 2);
    // Two visible items of 22 and 4 more make a height of 48, so the menu reaches from 200 to 248.
    // An item that is hidden takes no room and cannot be clicked.
    EXPECT_EQ(menu.GetWindowRect(), (ui::Rect{100, 200, 250, 200 + 2 * 22 + 4}));
    menu.MoveMenu({100, 150});
    menu.ResizeMenu();
    EXPECT_EQ(menu.GetWindowRect(), (ui::Rect{100, 150, 250, 150 + 2 * 22 + 4}));

    EXPECT_FALSE(menu.ClickItem("hidden_item"));
    // The name is matched without regard to case: EXIT here and exit further down both find the
    // item, and the record carries the name as exit.
    ASSERT_TRUE(menu.ClickItem("EXIT"));
    // The click only posts to the owner, so the message is not there until the loop has run.
    loop.RunUntilIdle();
    EXPECT_FALSE(menu.IsWindow());
    ASSERT_EQ(main->messages.size(), 1u);
    EXPECT_EQ(main->messages[0].message, ui::kMsgMenuClick);
    EXPECT_EQ(main->messages[0].message, 1027u);
    // The wParam is an id that stands for a stored record, not a pointer. TakeMenuCmd hands the
    // record over to the caller and forgets the id, which is why the second call gives null and
    // the pending count falls to zero.
    std::unique_ptr<ui::MenuCmd> cmd = ui::CMenuWnd::TakeMenuCmd(main->messages[0].wParam);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->szName, "exit");
    EXPECT_EQ(cmd->szUserData, "bye");
    // Taken once; a repeated or made-up id names no record.
    EXPECT_EQ(ui::CMenuWnd::TakeMenuCmd(main->messages[0].wParam), nullptr);
    EXPECT_EQ(ui::CMenuWnd::TakeMenuCmd(0), nullptr);
    EXPECT_EQ(ui::CMenuWnd::PendingMenuCmdCount(), 0u);

    // Right and bottom alignment put the point at the menu's far corner.
    ui::CMenuWnd* heap =
        ui::CMenuWnd::CreateMenu(nullptr, "test_menu.xml", {500, 500}, main->GetPaintManager(),
                                 nullptr, ui::eMenuAlignment_Right | ui::eMenuAlignment_Bottom);
    ASSERT_NE(heap, nullptr);
    // The menu is 150 by 48, so its corner is (500 - 150, 500 - 48) = (350, 452).
    EXPECT_EQ(heap->GetWindowRect(), (ui::Rect{350, 452, 500, 500}));
    heap->DestroyMenu();  // deletes itself

    // A click after the owner has gone posts nothing and keeps no record.
    ui::CMenuWnd orphan;
    {
        auto owner = MakeMain();
        ASSERT_TRUE(orphan.Init(nullptr, "test_menu.xml", {0, 0}, owner->GetPaintManager()));
    }
    // The result tells that the item was found, not that anyone received the click: it is true
    // although the owner was destroyed at the end of the block above.
    EXPECT_TRUE(orphan.ClickItem("exit"));
    loop.RunUntilIdle();
    EXPECT_EQ(ui::CMenuWnd::PendingMenuCmdCount(), 0u);

    // A skin that is no menu makes no menu.
    ui::CMenuWnd wrong;
    EXPECT_FALSE(wrong.Init(nullptr, "test_dialog.xml", {0, 0}, main->GetPaintManager()));
    EXPECT_FALSE(wrong.IsWindow());
}

TEST_F(WindowTest, TrayIconPostsItsMessageWithTheMouseMessage) {
    auto main = MakeMain();
    ui::CTrayIcon tray;
    ASSERT_TRUE(tray.CreateTrayIcon(main->GetHWND(), "icon.png", "tip"));
    // The event is posted to the window given to CreateTrayIcon, with the mouse message in lParam;
    // after DeleteTrayIcon the call returns false.
    EXPECT_TRUE(tray.OnMouseEvent(ui::kMsgRButtonUp));
    loop.RunUntilIdle();
    ASSERT_EQ(main->messages.size(), 1u);
    EXPECT_EQ(main->messages[0].message, 1025u);
    EXPECT_EQ(main->messages[0].lParam, 0x0205);
    tray.DeleteTrayIcon();
    EXPECT_FALSE(tray.OnMouseEvent(ui::kMsgLButtonUp));
}

class Page : public ui::CNotifyPump {
  public:
    Page() {
        // The handlers capture this, so a Page must not be copied or moved while they are bound.
        BindNotify("valuechanged", [this](ui::TNotifyUI& m) { seen.push_back(m.sType); });
        BindNotify("click", [this](ui::TNotifyUI& m) { seen.push_back(m.sType); });
    }
    std::vector<std::string> seen;
};

TEST_F(WindowTest, VirtualWindowReceivesItsControlsNotificationsByType) {
    auto main = MakeMain();
    Page page;
    ASSERT_TRUE(main->AddVirtualWnd("Page", &page));
    // A name can be registered only once at a time; the second call is refused and the first
    // registration stays in force.
    EXPECT_FALSE(main->AddVirtualWnd("Page", &page));
    main->Find<ui::CSliderUI>("slider")->UserSetValue(40);
    main->Find("ok_btn")->Activate();
    // Page binds "click" as well, yet the click on ok_btn went to the window. What decides is the
    // virtual window a control belongs to, not the type of notification alone.
    EXPECT_EQ(page.seen, std::vector<std::string>{"valuechanged"});
    EXPECT_EQ(main->clicks, std::vector<std::string>{"ok_btn"});
    // Without the virtual window the window's own map takes them.
    main->RemoveVirtualWnd("Page");
    main->Find<ui::CSliderUI>("slider")->UserSetValue(41);
    EXPECT_EQ(page.seen.size(), 1u);
}

// Records which controls the view was told of.
struct TextView : ui::IView {
    std::vector<std::string> texts;
    void OnControlChanged(ui::CControlUI* c, ui::Property what) override {
        // The text is read during the call, so an entry is right only if the control already shows
        // its new text when the view is told.
        if (what == ui::Property::Text) texts.push_back(c->GetName() + "=" + c->GetText());
    }
};

TEST_F(WindowTest, LanguageTextControlsFollowAReload) {
    ui::CResourceManager* rm = ui::CResourceManager::GetInstance();
    ASSERT_TRUE(rm->LoadLanguage("lan/T1.xml"));
    auto main = MakeMain();
    ui::CMenuWnd menu;
    ASSERT_TRUE(menu.Init(nullptr, "test_menu.xml", {0, 0}, main->GetPaintManager()));
    EXPECT_EQ(main->Find("title")->GetText(), "Title one");
    EXPECT_EQ(main->Find("ok_btn")->GetToolTip(), "Tip one");
    EXPECT_EQ(main->Find("tall_btn")->GetText(), "plain");
    EXPECT_EQ(rm->GetText("spaced_text"), " Profile ");
    EXPECT_EQ(rm->GetText("entity_text"), "a & b");
    // A key that the file lacks comes back as itself, so a missing text shows up on screen as its
    // key.
    EXPECT_EQ(rm->GetText("no_such_key"), "no_such_key");

    TextView view;
    // The view is set globally while this object is local, so it has to be taken out again before
    // the function ends.
    ui::SetView(&view);
    ASSERT_TRUE(rm->LoadLanguage("lan/T2.xml"));
    EXPECT_TRUE(view.texts.empty());  // nothing changes before the reload
    // LoadLanguage only exchanges the table of texts; ReloadText brings them into the controls and
    // tells the view.
    rm->ReloadText();
    ui::SetView(nullptr);
    EXPECT_EQ(main->Find("title")->GetText(), "Title two");
    EXPECT_EQ(main->Find("ok_btn")->GetToolTip(), "Tip two");
    auto told = [&view](const std::string& entry) {
        return std::find(view.texts.begin(), view.texts.end(), entry) != view.texts.end();
    };
    EXPECT_TRUE(told("title=Title two"));
    EXPECT_TRUE(told("ok_btn=OK two"));
    EXPECT_TRUE(told("configuration=configuration_text"));  // the open menu's items too
    EXPECT_FALSE(told("tall_btn=plain"));
    EXPECT_GT(main->GetPaintManager()->GetInvalidateCount(), 0u);

    // Switching a control out of language-text mode shows its text as it stands.
    main->Find("title")->SetResourceText(false);
    // The control keeps the key as its own text and looks up the translation only in language-text
    // mode, so without that mode the key itself appears.
    EXPECT_EQ(main->Find("title")->GetText(), "title_text");

    // A field's content is never taken for a key; its tooltip is.
    ui::CEditUI field;
    field.SetResourceText(true);
    field.SetText("title_text");
    field.SetToolTip("ok_tip_text");
    EXPECT_EQ(field.GetText(), "title_text");
    EXPECT_EQ(field.GetToolTip(), "Tip two");

    // A file that cannot be loaded leaves the texts in force.
    EXPECT_FALSE(rm->LoadLanguage("lan/broken.xml"));
    EXPECT_FALSE(rm->LoadLanguage("lan/none.xml"));
    EXPECT_EQ(rm->GetText("title_text"), "Title two");
    EXPECT_EQ(rm->GetLanguageFile(), "lan/T2.xml");
}

// A declared name is a language key also where the control's own text is a literal (a
// composed caption): it follows a reload, takes the number and the shown text in one pass, and
// the builder lists its key for the check of the language files.
TEST_F(WindowTest, DeclaredNamesAreKeysThatTakeTheNumberAndTheText) {
    ui::CResourceManager* rm = ui::CResourceManager::GetInstance();
    ASSERT_TRUE(rm->LoadLanguage("lan/T1.xml"));
    ui::CPaintManagerUI pm;
    ui::CDialogBuilder builder;
    ui::CControlUI* root = builder.CreateFromString(
        "<Window><HorizontalLayout>"
        "<Button name=\"named\" text=\"Forward 100%d\" accessiblename=\"named_text\" "
        "accessiblenumber=\"5\"/>"
        "<Button name=\"literal\" accessiblename=\"Plain name\"/>"
        "<Button name=\"undeclared\" text=\"ok_text\" lang=\"true\"/>"
        "</HorizontalLayout></Window>",
        nullptr, &pm);
    ASSERT_NE(root, nullptr);
    pm.AttachDialog(root);
    const auto& keys = builder.GetLanguageKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "named_text"), keys.end());
    // The "%d" inside the button's text survives because inserted text is not searched for
    // placeholders again. Putting in the text first and the number in a second pass would give
    // "Forward 1005".
    EXPECT_EQ(pm.FindControl("named")->GetAccessibleName(), "Button 5: Forward 100%d (100%)");
    // A declared name that is no key is used as it stands, and a control without one reports an
    // empty name even though it has a text.
    EXPECT_EQ(pm.FindControl("literal")->GetAccessibleName(), "Plain name");
    EXPECT_EQ(pm.FindControl("undeclared")->GetAccessibleName(), "");

    TextView view;
    ui::SetView(&view);
    ASSERT_TRUE(rm->LoadLanguage("lan/T2.xml"));
    root->ReloadText();
    ui::SetView(nullptr);
    // The pattern belongs to the language, so the number and the text can change places.
    EXPECT_EQ(pm.FindControl("named")->GetAccessibleName(), "Forward 100%d, Knopf 5");
    // The button's own text is a literal and did not change; the view is still told, under
    // Property::Text, because the declared name follows the language.
    EXPECT_NE(std::find(view.texts.begin(), view.texts.end(), "named=Forward 100%d"),
              view.texts.end());
}

TEST_F(WindowTest, DestroyingTheMainWindowEndsTheLoop) {
    auto main = MakeMain();
    main->quitOnDestroy = true;
    // The first idle call destroys the window, whose OnDestroy posts quit code 7, and MessageLoop
    // returns that code. The IsWindow check keeps a later call from destroying it twice.
    loop.SetIdleHandler([&main](int) {
        if (!main->IsWindow()) return false;
        main->DestroyWindow();
        return true;
    });
    EXPECT_EQ(ui::CPaintManagerUI::MessageLoop(), 7);
    EXPECT_EQ(main->destroys, 1);
    // Without selfDelete the object outlives its window, so the counters can still be read here.
    EXPECT_EQ(main->finals, 1);
}

TEST_F(WindowTest, SystemCommandsMinimiseAndRestore) {
    auto main = MakeMain();
    main->SendMessage(ui::kMsgSysCommand, ui::kScMinimize);
    EXPECT_TRUE(main->IsMinimized());
    // Hiding and showing leaves the minimised state alone; only the restore command ends it.
    main->ShowWindow(false);
    main->ShowWindow(true);
    EXPECT_TRUE(main->IsMinimized());
    main->SendMessage(ui::kMsgSysCommand, ui::kScRestore);
    EXPECT_FALSE(main->IsMinimized());
    EXPECT_TRUE(main->IsVisible());
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

// Keeps the calls the library makes on the view, by name.
struct CallView : ui::IView {
    std::vector<std::string> calls;
    const ui::CWindowWnd* watched = nullptr;
    void Log(const ui::CWindowWnd* w, const std::string& what) {
        // The filter applies to the window and modal calls. Menu, tray and control calls are
        // recorded whatever watched is set to.
        if (watched == nullptr || w == watched) calls.push_back(what);
    }
    void OnWindowCreated(ui::CWindowWnd* w) override { Log(w, "created"); }
    void OnWindowSkin(ui::CWindowWnd* w) override { Log(w, "skin"); }
    void OnWindowDestroyed(ui::CWindowWnd* w) override { Log(w, "destroyed"); }
    void OnWindowShow(ui::CWindowWnd* w, bool v) override { Log(w, v ? "show" : "hide"); }
    void OnWindowMove(ui::CWindowWnd* w, ui::Rect) override { Log(w, "move"); }
    void OnModalStart(ui::CWindowWnd* w) override { Log(w, "modal"); }
    void OnModalEnd(ui::CWindowWnd* w) override { Log(w, "modal end"); }
    void OnMenuPopup(ui::CMenuWnd*) override { calls.push_back("menu"); }
    void OnTrayChanged(ui::CTrayIcon*) override { calls.push_back("tray"); }
    void OnTrayRemoved(ui::CTrayIcon*) override { calls.push_back("tray removed"); }
    void OnControlAdded(ui::CContainerUI*, ui::CControlUI* c, int i) override {
        calls.push_back("added " + c->GetName() + " at " + std::to_string(i));
    }
    void OnControlRemoved(ui::CContainerUI*, ui::CControlUI* c) override {
        calls.push_back("removed " + c->GetName());
    }
};

TEST_F(WindowTest, ViewFollowsWindowsModalRunsTreesAndTheTray) {
    auto main = MakeMain();
    CallView view;
    // Set after MakeMain so that the main window's creation is not recorded, and cleared before
    // the local view goes out of scope, since main is destroyed after it.
    ui::SetView(&view);
    TestWindow dialog("test_dialog.xml", "ViewDialog");
    view.watched = &dialog;
    dialog.Create(main->GetHWND(), "", ui::kUiWndStyleDialog, 0, 0, 0, 800, 800);
    dialog.CenterWindow();
    loop.SetIdleHandler([&dialog](int) {
        dialog.Close(1);
        return true;
    });
    EXPECT_EQ(dialog.ShowModal(), 1);
    // "modal end" comes before "hide" and "destroyed", so the view learns that the run is over
    // while the dialog still exists.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"created", "move", "skin", "show", "move",
                                                    "modal", "modal end", "hide", "destroyed"}));

    view.watched = nullptr;
    view.calls.clear();
    auto* row = new ui::CListLabelElementUI;
    row->SetName("row");
    // The list takes over the row, and RemoveAll disposes of it; the test must not delete it as
    // well.
    main->Find<ui::CContainerUI>("list")->Add(row);
    main->Find<ui::CContainerUI>("list")->RemoveAll();
    ui::CTrayIcon tray;
    tray.CreateTrayIcon(main->GetHWND(), "icon.png", "tip");
    tray.SetTooltipText("other");
    tray.DeleteTrayIcon();
    ui::SetView(nullptr);
    // The two "tray" entries are the creation and the change of the tooltip.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"added row at 0", "removed row", "tray", "tray",
                                                    "tray removed"}));
}

}  // namespace
}  // namespace ui_test
