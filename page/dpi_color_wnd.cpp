// SPDX-License-Identifier: MIT
#include "page/dpi_color_wnd.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

#include "page/page_context.h"

namespace page {

namespace {

constexpr std::array<std::uint32_t, CDpiColorWnd::kSwatches> kPresets = {
    0xFF00FFFF, 0xFF6CFF00, 0xFF7F00FF, 0xFF007FFF, 0xFF0000FF, 0xFF7FFF00, 0xFFFF5400, 0xFFFF7F00,
    0xFFFFB400, 0xFFFFFF00, 0xFFFF0000, 0xFFFF00FF, 0xFF1EB40A, 0xFF48B1FF, 0xFFFF48B0, 0xFFFFFFFF,
};

constexpr std::uint32_t kOpaque = 0xFF000000u;

// The signed decimal number `text` begins with; 0 when it begins with none. A run of digits
// too long for an int (a paste into a field the skin sets no length limit on) saturates
// instead of overflowing, so that it still clamps to the right end of 0-255.
int LeadingNumber(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (last - first >= 2 && *first == '+' && first[1] >= '0' && first[1] <= '9') ++first;
    int n = 0;
    const auto [end, error] = std::from_chars(first, last, n);
    if (error == std::errc::result_out_of_range) return *first == '-' ? INT_MIN : INT_MAX;
    return error == std::errc{} && end != first ? n : 0;
}

}  // namespace

void CDpiColorWnd::SetColor(std::uint32_t argb) {
    SetCurrentColour(argb, false);
}

void CDpiColorWnd::SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
}

bool CDpiColorWnd::PickColour(os::WindowHandle owner, int x, int y, model::Colour start,
                              model::Colour& chosen) {
    CDpiColorWnd dialog;
    dialog.SetColor(OpaqueArgb(start));
    dialog.SetPosition(x, y);
    // Placed beside the button that opened it, not centred. A run that could not finish is no
    // choice.
    if (dialog.RunDialog(owner, {x, y, x + kWidth, y + kHeight}, false) != 1) return false;
    chosen = model::ColourOf(dialog.GetColor());
    return true;
}

void CDpiColorWnd::InitWindow() {
    // The caller's place and the fixed size, as they are: the owner keeps its focus and the
    // stacking order is the window system's.
    MoveWindow(x_, y_, kWidth, kHeight);
    confirm_ = m_pm.FindControl("confirm_btn");
    cancel_ = m_pm.FindControl("cancel_btn");
    show_ = m_pm.FindControl("color_show_control");
    palette_ = m_pm.FindControl<ui::CColorPaletteUI>("ColorPallet");
    red_ = m_pm.FindControl<ui::CEditUI>("r_edit");
    green_ = m_pm.FindControl<ui::CEditUI>("g_edit");
    blue_ = m_pm.FindControl<ui::CEditUI>("b_edit");
    for (std::size_t i = 0; i < kSwatches; ++i)
        swatches_[i] = m_pm.FindControl(Numbered("mouse_dpi_color_%d", static_cast<int>(i) + 1));
    SetCurrentColour(color_, false);
    // The numbers can be typed at once, as in every dialog with a field.
    if (red_ != nullptr) red_->SetFocus();
}

void CDpiColorWnd::OnClick(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    if (sender == nullptr) return;
    if (sender == confirm_) {
        Close(1);
        return;
    }
    if (sender == cancel_) {
        Close(0);
        return;
    }
    const auto swatch = std::find(swatches_.begin(), swatches_.end(), sender);
    if (swatch != swatches_.end()) {
        SetCurrentColour(kPresets[static_cast<std::size_t>(swatch - swatches_.begin())], false);
        return;
    }
    WindowImplBase::OnClick(msg);
}

void CDpiColorWnd::Notify(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    if (sender != nullptr && sender == palette_ &&
        (msg.sType == ui::kNotifyColorChanged || msg.sType == ui::kNotifyColorChangedButtonUp)) {
        SetCurrentColour(palette_->GetSelectColor(), true);
        return;
    }
    if (sender != nullptr && msg.sType == ui::kNotifyTextChanged) {
        const int shift = sender == red_ ? 16 : sender == green_ ? 8 : sender == blue_ ? 0 : -1;
        if (shift >= 0) {
            OnComponentText(*static_cast<ui::CEditUI*>(sender), shift);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

void CDpiColorWnd::SetCurrentColour(std::uint32_t argb, bool fromPalette) {
    color_ = argb | kOpaque;
    if (palette_ != nullptr && !fromPalette) palette_->SetSelectColor(color_);
    ShowColour();
    if (red_ != nullptr) red_->SetText(std::to_string((color_ >> 16) & 0xFF));
    if (green_ != nullptr) green_->SetText(std::to_string((color_ >> 8) & 0xFF));
    if (blue_ != nullptr) blue_->SetText(std::to_string(color_ & 0xFF));
}

void CDpiColorWnd::OnComponentText(ui::CEditUI& edit, int shift) {
    const int n = LeadingNumber(edit.GetTextKey());
    const int value = std::clamp(n, 0, 255);
    // Only a clamped value is written back: rewriting every keystroke would turn "07" into
    // "7" under the user's caret.
    if (value != n) edit.SetText(std::to_string(value));
    const std::uint32_t mask = 0xFFu << shift;
    color_ = kOpaque | (color_ & ~mask) | (static_cast<std::uint32_t>(value) << shift);
    if (palette_ != nullptr) palette_->SetSelectColor(color_);
    ShowColour();
}

void CDpiColorWnd::ShowColour() const {
    if (show_ != nullptr) show_->SetBkColor(color_);
}

}  // namespace page
