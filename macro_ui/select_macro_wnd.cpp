// SPDX-License-Identifier: MIT
#include "macro_ui/select_macro_wnd.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

#include "macro/text_filters.h"
#include "os/text.h"
#include "ui/list_label_element_ui.h"

namespace macro {

namespace {

constexpr int kRowHeight = 22;

// The decimal number the field's text begins with; 0 when none. Too many digits for an int (a
// skin without a length limit) saturate, so that they still read as too large.
int LeadingNumber(std::string_view text) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error == std::errc::result_out_of_range) return INT_MAX;
    return error == std::errc{} ? n : 0;
}

}  // namespace

bool PickMacro(os::WindowHandle owner, const MacroStore& store, MacroChoice& choice) {
    CRV_5_SelectMacro picker;
    picker.SetMacroStore(&store);
    picker.SetMacroIndex(choice.index);
    picker.SetLoopMode(choice.loopMode);
    picker.SetLoopCount(choice.loopCount);
    // A run that could not finish is no choice.
    if (picker.RunDialog(owner) != 1) return false;
    choice = {picker.GetMacroIndex(), picker.GetLoopMode(), picker.GetLoopCount()};
    return true;
}

void CRV_5_SelectMacro::BoundChoice() {
    const int macros = store_ != nullptr ? static_cast<int>(store_->Size()) : 0;
    if (choice_.index < 0 || choice_.index >= macros) choice_.index = -1;
    if (choice_.loopMode < 0 || choice_.loopMode >= kLoopModes) choice_.loopMode = kLoopCounted;
    choice_.loopCount = std::clamp(choice_.loopCount, kMinLoopCount, kMaxLoopCount);
}

void CRV_5_SelectMacro::InitWindow() {
    BoundChoice();
    ok_ = m_pm.FindControl("btn_ok");
    cancel_ = m_pm.FindControl("btn_cancel");
    exit_ = m_pm.FindControl("btn_exit");
    list_ = m_pm.FindControl<ui::CListUI>("list_macro");
    for (int i = 0; i < kLoopModes; ++i)
        repeat_[i] = m_pm.FindControl<ui::COptionUI>("repeat_" + std::to_string(i + 1));
    loopRow_ = m_pm.FindControl("hor_loop_time");
    loopEdit_ = m_pm.FindControl<ui::CEditUI>("edit_loop_time");

    if (list_ != nullptr && store_ != nullptr) {
        for (std::size_t i = 0; i < store_->Size(); ++i) {
            auto* row = new ui::CListLabelElementUI;
            row->SetFixedHeight(kRowHeight);
            row->SetText(os::Utf16ToUtf8(store_->At(i).Name()));
            list_->Add(row);
        }
    }
    m_pm.Invalidate();
    if (repeat_[choice_.loopMode] != nullptr) repeat_[choice_.loopMode]->Selected(true, false);
    if (list_ != nullptr && choice_.index >= 0) list_->SelectItem(choice_.index, false, false);
    if (loopEdit_ != nullptr) loopEdit_->SetText(std::to_string(choice_.loopCount));
    ShowLoopMode();
    // The count can be typed at once, as in every dialog with a field; the list is a Tab away.
    if (loopEdit_ != nullptr && choice_.loopMode == kLoopCounted) loopEdit_->SetFocus();
}

void CRV_5_SelectMacro::ShowLoopMode() {
    if (loopRow_ != nullptr) loopRow_->SetVisible(choice_.loopMode == kLoopCounted);
}

void CRV_5_SelectMacro::TakeLoopCount() {
    if (loopEdit_ == nullptr) return;
    const int n = LeadingNumber(loopEdit_->GetTextKey());
    const int count = std::clamp(n, kMinLoopCount, kMaxLoopCount);
    if (count != n) loopEdit_->SetText(std::to_string(count));
    choice_.loopCount = count;
}

void CRV_5_SelectMacro::OnClick(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    if (sender == nullptr) return;
    if (sender == ok_) {
        // What the field shows is what OK gives, even when it still has the focus (Enter or a
        // click that moves no focus would otherwise keep the count from before the typing).
        TakeLoopCount();
        Close(1);
    } else if (sender == cancel_ || sender == exit_) {
        Close(0);
    }
}

void CRV_5_SelectMacro::Notify(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    if (sender != nullptr) {
        if (sender == list_ && msg.sType == ui::kNotifyItemSelect) {
            choice_.index = list_->GetCurSel();
            return;
        }
        if (msg.sType == ui::kNotifySelectChanged) {
            const auto* option = std::find(std::begin(repeat_), std::end(repeat_), sender);
            if (option != std::end(repeat_) && (*option)->IsSelected()) {
                choice_.loopMode = static_cast<int>(option - std::begin(repeat_));
                ShowLoopMode();
                return;
            }
        }
        if (sender == loopEdit_ && msg.sType == ui::kNotifyTextChanged) {
            std::string text = loopEdit_->GetTextKey();
            std::size_t caret = 0;
            if (FilterDigits(text, caret)) {
                loopEdit_->SetText(text);
                loopEdit_->SetSel(static_cast<long>(caret), static_cast<long>(caret));
            }
            return;
        }
        if (sender == loopEdit_ && msg.sType == ui::kNotifyKillFocus) {
            TakeLoopCount();
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

}  // namespace macro
