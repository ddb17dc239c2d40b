// SPDX-License-Identifier: MIT
// The controls from the keyboard and through Qt's accessibility layer, on the offscreen
// platform: Tab goes through every control the user can use in the order of the skin, Space
// and Enter activate, the arrows move sliders, options, rows and a combo box's choice, a key
// the window takes never reaches the control, and the focus ring shows only when the keyboard
// gave the focus. Assistive tools see each control's role, name, state, value and actions, and
// an action does what the user's click does.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "os/virtual_keys.h"
#include "ui/check_box_ui.h"
#include "ui/combo_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/list_ui.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/control_widget.h"
#include "ui/qt/offscreen_session.h"
#include "ui/qt/qt_event_loop.h"
#include "ui/qt/qt_view.h"
#include "ui/slider_ui.h"
#include "ui/tab_layout_ui.h"
#include "ui/window_impl_base.h"

namespace {

const std::string kSkin = std::string(VAROK_TEST_DATA) + "/ui_qt/keyboard.xml";

class KeysWindow : public ui::WindowImplBase {
  public:
    const char* GetWindowClassName() const override { return "KeysWnd"; }
    std::string GetSkinFile() override { return kSkin; }
    os::LResult HandleCustomMessage(std::uint32_t message, os::WParam wParam, os::LParam,
                                    bool& handled) override {
        if (message == ui::kMsgKeyDown && wParam == takeKey) {
            ++taken;
            handled = true;
            return 1;
        }
        return 0;
    }
    void Notify(ui::TNotifyUI& msg) override {
        if (msg.sType != ui::kNotifySetFocus && msg.sType != ui::kNotifyKillFocus &&
            msg.sType != ui::kNotifyMouseEnter && msg.sType != ui::kNotifyMouseLeave &&
            msg.sType != ui::kNotifyWindowInit)
            seen.push_back(msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : ""));
        WindowImplBase::Notify(msg);
    }
    template <class T = ui::CControlUI>
    T* Find(const std::string& name) {
        T* c = m_pm.FindControl<T>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    std::uint32_t takeKey = 0;  // a virtual key the window takes for itself
    int taken = 0;
    std::vector<std::string> seen;
};

ui::qt::OffscreenSession* g_session = nullptr;

class SessionEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { g_session = new ui::qt::OffscreenSession(); }
    void TearDown() override {
        delete g_session;
        g_session = nullptr;
    }
};
const auto* const kSession = ::testing::AddGlobalTestEnvironment(new SessionEnvironment);

class KeyboardAccess : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(w_.Create(0, "Keys", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 400, 440), 0u);
        ASSERT_TRUE(w_.IsSkinLoaded());
        w_.GetPaintManager()->UpdateNow();
        g_session->Settle();
        top_ = view_.WindowWidgetOf(&w_);
        ASSERT_NE(top_, nullptr);
        top_->activateWindow();
        QApplication::setActiveWindow(top_);
        g_session->Settle();
    }
    void TearDown() override { g_session->Settle(); }
    // A key as the user types it: to the focused widget, else to the window.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* to = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : top_;
        QTest::keyClick(to, static_cast<Qt::Key>(key), mods);
        g_session->Settle();
    }
    // The control whose widget has the focus; "" when none.
    std::string Focused() const {
        for (QWidget* f = QApplication::focusWidget(); f != nullptr; f = f->parentWidget()) {
            if (auto* cw = dynamic_cast<ui::qt::ControlWidget*>(f)) return cw->Control()->GetName();
        }
        return "";
    }
    int Seen(const std::string& what) const {
        return static_cast<int>(std::count(w_.seen.begin(), w_.seen.end(), what));
    }
    QAccessibleInterface* Accessible(const std::string& name) {
        return QAccessible::queryAccessibleInterface(view_.WidgetOf(w_.Find(name)));
    }

    ui::qt::CQtView& view_ = g_session->View();
    KeysWindow w_;
    QWidget* top_ = nullptr;
};

// Tab goes through what the user can use, in the skin's order: not the disabled or hidden
// button, not the page a tab layout does not show, not the labels or the progress bar; it
// wraps at the end, and Shift+Tab goes back the same way.
TEST_F(KeyboardAccess, TabGoesThroughEveryUsableControlInTheSkinsOrder) {
    const std::vector<std::string> order = {
        "first", "tipped", "opt_a",  "opt_b",  "opt_c",    "check", "slider",  "edit",  "combo",
        "row_1", "row_2",  "page_0", "beside", "labelled", "last",  "section", "named", "scaled"};
    EXPECT_EQ(Focused(), "");  // the window's activation focused nothing
    std::vector<std::string> forward;
    for (std::size_t i = 0; i <= order.size(); ++i) {
        Key(Qt::Key_Tab);
        forward.push_back(Focused());
    }
    std::vector<std::string> expected = order;
    expected.push_back(order.front());
    EXPECT_EQ(forward, expected);

    std::vector<std::string> back;
    for (std::size_t i = 0; i < order.size(); ++i) {
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        back.push_back(Focused());
    }
    std::vector<std::string> reversed(order.rbegin(), order.rend());
    EXPECT_EQ(back, reversed);

    // A page shown later, and a row added later, take their place in the order.
    ASSERT_TRUE(w_.Find<ui::CTabLayoutUI>("tabs")->SelectItem(1));
    auto* row = new ui::CListLabelElementUI();
    row->SetName("row_0");
    row->SetText("Row 0");
    ASSERT_TRUE(w_.Find<ui::CListUI>("list")->AddAt(row, 0));
    w_.GetPaintManager()->UpdateNow();
    g_session->Settle();
    view_.WidgetOf(w_.Find("combo"))->setFocus(Qt::TabFocusReason);
    std::vector<std::string> later;
    for (int i = 0; i < 5; ++i) {
        Key(Qt::Key_Tab);
        later.push_back(Focused());
    }
    EXPECT_EQ(later, (std::vector<std::string>{"row_0", "row_1", "row_2", "page_1", "beside"}));
}

// Space and Enter click a focused button, toggle a check box, open nothing twice; a key the
// window takes for itself (a dialog's Escape, a recording) never reaches the control.
TEST_F(KeyboardAccess, SpaceAndEnterActivateUnlessTheWindowTakesTheKey) {
    view_.WidgetOf(w_.Find("first"))->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Space);
    Key(Qt::Key_Return);
    EXPECT_EQ(Seen("click:first"), 2);

    view_.WidgetOf(w_.Find("check"))->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Space);
    EXPECT_TRUE(w_.Find<ui::CCheckBoxUI>("check")->GetCheck());
    EXPECT_EQ(Seen("checkclick:check"), 1);

    w_.takeKey = os::vk::kSpace;
    view_.WidgetOf(w_.Find("first"))->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Space);
    EXPECT_EQ(w_.taken, 1);
    EXPECT_EQ(Seen("click:first"), 2);
    // Tab too is the window's first: a key field takes it as a key.
    w_.takeKey = os::vk::kTab;
    Key(Qt::Key_Tab);
    EXPECT_EQ(w_.taken, 2);
    EXPECT_EQ(Focused(), "first");
}

// The arrows: a slider moves by its step and reports each move, and nothing at its end; the
// options of a group go round; a list's rows stop at the last; a combo box skips hidden items.
TEST_F(KeyboardAccess, ArrowsMoveSlidersOptionsRowsAndChoices) {
    auto* slider = w_.Find<ui::CSliderUI>("slider");
    view_.WidgetOf(slider)->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Right);
    Key(Qt::Key_Up);
    EXPECT_EQ(slider->GetValue(), 70);
    Key(Qt::Key_Left);
    EXPECT_EQ(slider->GetValue(), 60);
    Key(Qt::Key_End);
    Key(Qt::Key_Right);
    EXPECT_EQ(slider->GetValue(), 100);
    EXPECT_EQ(Seen("valuechanged:slider"), 4);

    view_.WidgetOf(w_.Find("opt_a"))->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Right);
    EXPECT_TRUE(w_.Find<ui::COptionUI>("opt_b")->IsSelected());
    EXPECT_EQ(Focused(), "opt_b");
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_TRUE(w_.Find<ui::COptionUI>("opt_a")->IsSelected());
    EXPECT_FALSE(w_.Find<ui::COptionUI>("opt_c")->IsSelected());
    EXPECT_EQ(Seen("selectchanged:opt_a"), 1);

    auto* list = w_.Find<ui::CListUI>("list");
    view_.WidgetOf(w_.Find("row_1"))->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Down);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(Focused(), "row_2");
    Key(Qt::Key_Down);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(Focused(), "row_2");

    auto* combo = w_.Find<ui::CComboUI>("combo");
    view_.WidgetOf(combo)->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Down);
    EXPECT_EQ(combo->GetText(), "One");
    Key(Qt::Key_Down);
    EXPECT_EQ(combo->GetText(), "Three");
    Key(Qt::Key_Down);
    EXPECT_EQ(combo->GetText(), "Three");
    Key(Qt::Key_Up);
    EXPECT_EQ(combo->GetText(), "One");
    EXPECT_EQ(Seen("itemselect:combo"), 3);
}

// The ring shows where the keyboard put the focus, and neither after a click nor on a
// control without the focus: the screenshots of the windows stay as they were.
TEST_F(KeyboardAccess, TheFocusRingShowsOnlyForTheKeyboard) {
    ui::qt::ControlWidget* button = view_.WidgetOf(w_.Find("first"));
    const QImage plain = button->grab().toImage();
    QTest::mouseClick(button, Qt::LeftButton);
    g_session->Settle();
    EXPECT_TRUE(button->hasFocus());
    EXPECT_FALSE(button->ShowsFocus());
    EXPECT_EQ(button->grab().toImage(), plain);
    top_->setFocus();
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), "first");
    EXPECT_TRUE(button->ShowsFocus());
    EXPECT_NE(button->grab().toImage(), plain);
    Key(Qt::Key_Tab);
    EXPECT_EQ(button->grab().toImage(), plain);
}

// Role, name (the text, else the tooltip, else for a slider, field or combo the label before
// it), state and value of each kind, as a screen reader reads them.
TEST_F(KeyboardAccess, AssistiveToolsSeeRoleNameStateAndValue) {
    struct Row {
        const char* control;
        QAccessible::Role role;
        const char* name;
        const char* value;
    };
    const Row rows[] = {
        {"title", QAccessible::StaticText, "Keys", ""},
        {"first", QAccessible::Button, "First", ""},
        {"tipped", QAccessible::Button, "Only a tooltip", ""},
        {"opt_a", QAccessible::RadioButton, "A", ""},
        {"check", QAccessible::CheckBox, "Check", ""},
        {"slider", QAccessible::Slider, "Level", "50"},
        {"combo", QAccessible::ComboBox, "Choice", ""},
        {"row_1", QAccessible::ListItem, "Row 1", ""},
        {"list", QAccessible::List, "", ""},
        {"progress", QAccessible::ProgressBar, "Battery", "30"},
        // No text and no tooltip: the label before it, not the button between them.
        {"labelled", QAccessible::Slider, "Speed", "3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.control);
        QAccessibleInterface* a = Accessible(r.control);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), r.role);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), r.name);
        EXPECT_EQ(a->text(QAccessible::Value).toStdString(), r.value);
    }
    EXPECT_TRUE(Accessible("off")->state().disabled);
    EXPECT_TRUE(Accessible("hidden")->state().invisible);
    EXPECT_TRUE(Accessible("page_1")->state().invisible);
    EXPECT_FALSE(Accessible("first")->state().invisible);
    EXPECT_TRUE(Accessible("first")->state().focusable);
    EXPECT_FALSE(Accessible("title")->state().focusable);
    EXPECT_TRUE(Accessible("opt_a")->state().checked);
    EXPECT_FALSE(Accessible("opt_b")->state().checked);
    EXPECT_TRUE(Accessible("opt_b")->state().checkable);
    EXPECT_FALSE(Accessible("row_1")->state().selected);
    ASSERT_TRUE(w_.Find<ui::CListUI>("list")->SelectItem(0));
    EXPECT_TRUE(Accessible("row_1")->state().selected);
    ASSERT_TRUE(w_.Find<ui::CComboUI>("combo")->SelectItem(2));
    EXPECT_EQ(Accessible("combo")->text(QAccessible::Value).toStdString(), "Three");

    QAccessibleValueInterface* value = Accessible("slider")->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    EXPECT_EQ(value->minimumStepSize().toInt(), 10);
}

// What the skin declares: a check box that heads a section is a button that expands, and says
// whether its section is open; names with the control's number and text; a slider read, moved
// and announced on its scale (a DPI, not the step).
TEST_F(KeyboardAccess, SkinsDeclareHeadersNamesAndScales) {
    QAccessibleInterface* header = Accessible("section");
    EXPECT_EQ(header->role(), QAccessible::Button);
    EXPECT_EQ(header->text(QAccessible::Name).toStdString(), "Section");
    EXPECT_TRUE(header->state().expandable);
    EXPECT_TRUE(header->state().expanded);
    EXPECT_FALSE(header->state().checkable);
    header->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    g_session->Settle();
    EXPECT_FALSE(w_.Find<ui::CCheckBoxUI>("section")->GetCheck());
    EXPECT_FALSE(header->state().expanded);
    EXPECT_TRUE(header->state().collapsed);
    EXPECT_EQ(Accessible("check")->role(), QAccessible::CheckBox);

    EXPECT_EQ(Accessible("named")->text(QAccessible::Name).toStdString(), "Button 5: Forward");
    w_.Find("named")->SetText("Back");
    EXPECT_EQ(Accessible("named")->text(QAccessible::Name).toStdString(), "Button 5: Back");

    QAccessibleInterface* scaled = Accessible("scaled");
    EXPECT_EQ(scaled->text(QAccessible::Name).toStdString(), "Stage 3 DPI");
    EXPECT_EQ(scaled->text(QAccessible::Description).toStdString(), "Level of the stage");
    EXPECT_EQ(scaled->text(QAccessible::Value).toStdString(), "800");
    QAccessibleValueInterface* dpi = scaled->valueInterface();
    EXPECT_EQ(dpi->currentValue().toInt(), 800);
    EXPECT_EQ(dpi->minimumValue().toInt(), 50);
    EXPECT_EQ(dpi->maximumValue().toInt(), 26000);
    EXPECT_EQ(dpi->minimumStepSize().toInt(), 50);
    dpi->setCurrentValue(12340);
    EXPECT_EQ(w_.Find<ui::CSliderUI>("scaled")->GetValue(), 223);
    EXPECT_EQ(Seen("valuechanged:scaled"), 1);
    EXPECT_EQ(dpi->currentValue().toInt(), 12300);
}

// A control out of sight at the window's start (hidden, on a page its tab layout does not show)
// has no widget, nor a part for assistive tools, until it shows; then it has both, stacked
// among its siblings in the skin's order, and the keyboard reaches it. Hidden again, it keeps
// them, out of sight.
TEST_F(KeyboardAccess, AControlOutOfSightGetsItsWidgetWhenItShows) {
    ui::CControlUI* hidden = w_.Find("hidden");
    ui::CControlUI* page = w_.Find("page_1");
    EXPECT_EQ(view_.FindWidget(hidden), nullptr);
    EXPECT_EQ(view_.FindWidget(page), nullptr);

    hidden->SetVisible(true);
    ASSERT_TRUE(w_.Find<ui::CTabLayoutUI>("tabs")->SelectItem(1, false));
    w_.GetPaintManager()->UpdateNow();
    g_session->Settle();
    for (ui::CControlUI* c : {hidden, page}) {
        SCOPED_TRACE(c->GetName());
        ui::qt::ControlWidget* widget = view_.FindWidget(c);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->isVisible());
        const QRect at = widget->geometry();
        const ui::Rect pos = c->GetPos();
        const ui::Rect base = c->GetParent()->GetPos();
        EXPECT_EQ(at, QRect(pos.left - base.left, pos.top - base.top, pos.Width(), pos.Height()));
        QAccessibleInterface* part = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(part, nullptr);
        EXPECT_FALSE(part->state().invisible);
        ASSERT_NE(part->parent(), nullptr);
        EXPECT_GE(part->parent()->indexOfChild(part), 0);
    }
    const QObjectList row = view_.FindWidget(hidden)->parentWidget()->children();
    EXPECT_LT(row.indexOf(view_.FindWidget(hidden)),
              row.indexOf(view_.FindWidget(w_.Find("tipped"))));
    EXPECT_GT(row.indexOf(view_.FindWidget(hidden)), row.indexOf(view_.FindWidget(w_.Find("off"))));

    std::vector<std::string> order;
    for (int i = 0; i < 14; ++i) {
        Key(Qt::Key_Tab);
        order.push_back(Focused());
    }
    EXPECT_NE(std::find(order.begin(), order.end(), "hidden"), order.end());
    EXPECT_NE(std::find(order.begin(), order.end(), "page_1"), order.end());
    EXPECT_EQ(std::find(order.begin(), order.end(), "page_0"), order.end());

    hidden->SetVisible(false);
    w_.GetPaintManager()->UpdateNow();
    g_session->Settle();
    ASSERT_NE(view_.FindWidget(hidden), nullptr);
    EXPECT_FALSE(view_.FindWidget(hidden)->isVisible());
}

// Asked for the widget of a control that has not shown yet, the view makes it, out of sight.
TEST_F(KeyboardAccess, TheWidgetOfAControlNotShownYetIsMadeHidden) {
    ui::qt::ControlWidget* widget = view_.WidgetOf(w_.Find("page_1"));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(view_.FindWidget(w_.Find("page_1")), widget);
    EXPECT_FALSE(widget->isVisible());
    EXPECT_EQ(view_.WidgetOf(w_.Find<ui::CComboUI>("combo")->GetItemAt(0)), nullptr);
}

// An action does what the user does: "Press" clicks (once the tool's call has returned, since
// a click may open a modal window), "Toggle" checks, a slider's value set by a tool is the
// user's release, "SetFocus" focuses with the ring.
TEST_F(KeyboardAccess, ActionsDoWhatTheUserDoes) {
    QAccessibleActionInterface* press = Accessible("first")->actionInterface();
    ASSERT_NE(press, nullptr);
    ASSERT_FALSE(press->actionNames().isEmpty());
    EXPECT_EQ(press->actionNames().first(), QAccessibleActionInterface::pressAction());
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Seen("click:first"), 0);
    g_session->Settle();
    EXPECT_EQ(Seen("click:first"), 1);

    Accessible("off")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    g_session->Settle();
    EXPECT_EQ(Seen("click:off"), 0);

    Accessible("check")->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    g_session->Settle();
    EXPECT_TRUE(w_.Find<ui::CCheckBoxUI>("check")->GetCheck());

    Accessible("slider")->valueInterface()->setCurrentValue(80);
    EXPECT_EQ(w_.Find<ui::CSliderUI>("slider")->GetValue(), 80);
    EXPECT_EQ(Seen("valuechanged:slider"), 1);
    Accessible("slider")->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(w_.Find<ui::CSliderUI>("slider")->GetValue(), 70);

    Accessible("row_2")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    g_session->Settle();
    EXPECT_EQ(w_.Find<ui::CListUI>("list")->GetCurSel(), 1);

    Accessible("last")->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    g_session->Settle();
    EXPECT_EQ(Focused(), "last");
    EXPECT_TRUE(view_.WidgetOf(w_.Find("last"))->ShowsFocus());
}

}  // namespace
