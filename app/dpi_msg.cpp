// SPDX-License-Identifier: MIT
#include "app/dpi_msg.h"

#include <cstdio>

#include "ui/view.h"

namespace app {

namespace {

constexpr std::uintptr_t kDpiStepParam = 4;
constexpr int kWidth = 200, kHeight = 50;
// From the work area's right and bottom edges, so that it clears a panel there.
constexpr int kRightOffset = 210, kBottomOffset = 60;
// The size it is created with, before the skin and the work area place it.
constexpr int kCreateSize = 800;

}  // namespace

std::string CDPIMsg::DpiText(std::uintptr_t wParam, std::intptr_t lParam) {
    std::string text = "DPI :";
    if (wParam != kDpiStepParam) return text;
    const long long step = lParam;
    const long long dpi = step <= 200 ? 50 * step : 100 * (step - 100);
    char number[32];
    std::snprintf(number, sizeof number, "%lld", dpi);
    return text + number;
}

CDPIMsg* CDPIMsg::Open(std::uintptr_t owner, std::string text,
                       std::function<void(CDPIMsg*)> onGone) {
    auto* display = new CDPIMsg(std::move(text), std::move(onGone));
    // Made hidden and shown without activation: a visible style would show it activated.
    if (display->Create(owner, "", ui::kWsPopup, ui::kWsExTopmost | ui::kWsExToolWindow, 0, 0,
                        kCreateSize, kCreateSize) == 0) {
        display->onGone_ = nullptr;
        delete display;
        return nullptr;
    }
    display->ShowWindow(true, false);
    return display;
}

void CDPIMsg::InitWindow() {
    label_ = m_pm.FindControl<ui::CLabelUI>("dpi_label");
    if (label_ == nullptr) return;
    label_->SetText(text_);
    const ui::Rect work = ui::GetView().GetWorkArea();
    MoveWindow(work.right - kRightOffset, work.bottom - kBottomOffset, kWidth, kHeight);
}

void CDPIMsg::SetText(std::string text) {
    text_ = std::move(text);
    if (label_ != nullptr) label_->SetText(text_);
}

void CDPIMsg::OnFinalMessage(os::WindowHandle) {
    if (onGone_) onGone_(this);
    delete this;
}

}  // namespace app
