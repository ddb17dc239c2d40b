// SPDX-License-Identifier: MIT
#include "ui/option_ui.h"

#include "ui/check_box_ui.h"
#include "ui/paint_manager_ui.h"

namespace ui {

// Keeps the selected state of options and enforces that a group holds one choice. The members of a
// group are listed in the paint manager's table, so whatever changes the group name, the manager
// or the lifetime of an option also updates that table. Selecting goes through Selected, which
// walks the table entry to deselect the others before it raises a notification. The check box
// reuses that path with its own click rule and notification type.
COptionUI::~COptionUI() {
    if (manager_ != nullptr && !group_.empty()) manager_->RemoveOptionGroup(group_, this);
}

void COptionUI::SetGroup(const std::string& group) {
    if (group == group_) return;
    if (manager_ != nullptr && !group_.empty()) manager_->RemoveOptionGroup(group_, this);
    group_ = group;
    if (manager_ != nullptr && !group_.empty()) {
        manager_->AddOptionGroup(group_, this);
        if (selected_) {
            // Selected returns early when the state does not change, so the flag is cleared first;
            // otherwise the options already in the group would stay selected beside this one.
            selected_ = false;
            Selected(true, false);
        }
    }
}

void COptionUI::SetManager(CPaintManagerUI* manager, CContainerUI* parent, bool init) {
    if (manager_ != nullptr && manager_ != manager && !group_.empty()) {
        manager_->RemoveOptionGroup(group_, this);
    }
    // Worked out before the base call, because the test compares the new manager with the one held
    // until then.
    const bool joins = manager != nullptr && manager != manager_ && !group_.empty();
    CButtonUI::SetManager(manager, parent, init);
    if (joins) {
        manager_->AddOptionGroup(group_, this);
        // The last selected option of a group that enters a window wins, as in a skin that
        // selects two.
        if (selected_) {
            selected_ = false;
            Selected(true, false);
        }
    }
}

// The whole group is settled before the notification goes out. With A selected and B clicked, B is
// set, A is cleared, and then B alone raises its notification with wParam 1.
void COptionUI::Selected(bool selected, bool triggerEvent) {
    if (selected == selected_) return;
    selected_ = selected;
    NotifyChanged(Property::Selected);
    if (selected_ && manager_ != nullptr && !group_.empty()) {
        if (const auto* group = manager_->GetOptionGroup(group_)) {
            for (COptionUI* other : *group) {
                if (other != this && other->selected_) {
                    other->selected_ = false;
                    other->NotifyChanged(Property::Selected);
                }
            }
        }
    }
    if (triggerEvent) NotifySelection();
}

void COptionUI::NotifySelection() {
    Notify(kNotifySelectChanged, selected_ ? 1 : 0);
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate()) return false;
    if (!group_.empty()) {
        if (!selected_) Selected(true, true);
    } else {
        Selected(!selected_, true);
    }
    return true;
}

void COptionUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "group") {
        SetGroup(value);
    } else if (name == "selected") {
        Selected(ParseBool(value), false);
    }
    CButtonUI::SetAttribute(name, value);
}

void CCheckBoxUI::NotifySelection() {
    Notify(kNotifyCheckClick, IsSelected() ? 1 : 0);
}

// Calls the button's Activate, not the option's, which would change the selection itself and so
// toggle it twice. A click can clear the box even when it has a group.
bool CCheckBoxUI::Activate() {
    if (!CButtonUI::Activate()) return false;
    Selected(!IsSelected(), true);
    return true;
}

}  // namespace ui
