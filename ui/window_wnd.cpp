// SPDX-License-Identifier: MIT
#include "ui/window_wnd.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "os/trace.h"
#include "ui/event_loop.h"
#include "ui/paint_manager_ui.h"
#include "ui/view.h"

namespace ui {

namespace {

std::map<os::WindowHandle, CWindowWnd*>& Windows() {
    static std::map<os::WindowHandle, CWindowWnd*> windows;
    return windows;
}

std::vector<CWindowWnd*>& ModalStack() {
    static std::vector<CWindowWnd*> stack;
    return stack;
}

}  // namespace

CWindowWnd* CWindowWnd::CurrentModal() {
    return ModalStack().empty() ? nullptr : ModalStack().back();
}

// What a modal run waits for; shared so that a window that deletes itself on close can still
// hand its result to the run that is waiting for it.
struct CWindowWnd::ModalState {
    bool done = false;
    int result = -1;
};

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
    Destroy(true);
}

CWindowWnd* CWindowWnd::FromHandle(os::WindowHandle hwnd) {
    auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second;
}

CWindowWnd* CWindowWnd::FindWindow(const std::string& className) {
    for (const auto& [hwnd, window] : Windows()) {
        if (className == window->GetWindowClassName()) return window;
    }
    return nullptr;
}

os::WindowHandle CWindowWnd::Create(os::WindowHandle owner, const std::string& title,
                                    std::uint32_t style, std::uint32_t exStyle, int x, int y,
                                    int cx, int cy) {
    IEventLoop* loop = GetEventLoop();
    if (loop == nullptr || hwnd_ != 0) return 0;
    hwnd_ = os::CreateWindowHandle(this, loop->Queue());
    Windows()[hwnd_] = this;
    owner_ = owner;
    exStyle_ = exStyle;
    title_ = title;
    rect_ = {x, y, x + cx, y + cy};
    visible_ = false;
    minimized_ = false;
    enabled_ = true;
    GetView().OnWindowCreated(this);
    const os::WindowHandle self = hwnd_;
    HandleMessage(kMsgCreate, 0, 0);
    // The window may have closed itself while it was being made.
    if (hwnd_ != self) return 0;
    if ((style & kWsVisible) != 0) ShowWindow(true);
    return hwnd_;
}

os::WindowHandle CWindowWnd::Create(os::WindowHandle owner, const std::string& title,
                                    std::uint32_t style, std::uint32_t exStyle, const Rect& rc) {
    return Create(owner, title, style, exStyle, rc.left, rc.top, rc.Width(), rc.Height());
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (hwnd_ == 0 || show == visible_) return;
    visible_ = show;
    GetView().OnWindowShow(this, show);
    if (show && !shownOnce_) {
        shownOnce_ = true;
        if (!GetView().ReportsFirstFrame()) PostMessage(kMsgFirstFrame, 0, 0);
    }
    if (show && takeFocus) GetView().OnWindowActivate(this);
    OnShowStateChanged();
}

void CWindowWnd::Minimize() {
    if (hwnd_ == 0 || minimized_) return;
    minimized_ = true;
    GetView().OnWindowMinimized(this, true);
    OnShowStateChanged();
}

void CWindowWnd::Restore() {
    if (hwnd_ == 0 || !minimized_) return;
    minimized_ = false;
    GetView().OnWindowMinimized(this, false);
    OnShowStateChanged();
}

void CWindowWnd::SetForeground() {
    if (hwnd_ != 0) GetView().OnWindowActivate(this);
}

void CWindowWnd::SetForeground(const std::string& activationToken, const std::string& startupId) {
    if (hwnd_ != 0) GetView().OnWindowActivateLaunched(this, activationToken, startupId);
}

void CWindowWnd::EnableWindow(bool enable) {
    if (hwnd_ == 0 || enable == enabled_) return;
    enabled_ = enable;
    GetView().OnWindowEnabled(this, enable);
}

int CWindowWnd::ShowModal() {
    IEventLoop* loop = GetEventLoop();
    if (hwnd_ == 0 || loop == nullptr || modal_) return -1;
    auto state = std::make_shared<ModalState>();
    modal_ = state;
    const os::WindowHandle owner = owner_;
    if (CWindowWnd* o = FromHandle(owner)) o->EnableWindow(false);
    ShowWindow(true);
    ModalStack().push_back(this);
    GetView().OnModalStart(this);
    loop->RunModal([state] { return state->done; });
    if (!state->done) {
        // The loop could not go on; the window stays, no longer modal.
        modal_.reset();
        std::erase(ModalStack(), this);
        GetView().OnModalEnd(this);
        if (CWindowWnd* o = FromHandle(owner)) o->EnableWindow(true);
        os::Trace("ShowModal of %s ended without Close\n", GetWindowClassName());
        return -1;
    }
    // `this` may be gone here (a window that deletes itself on close).
    return state->result;
}

void CWindowWnd::Close(int result) {
    if (hwnd_ != 0) os::PostMessage(hwnd_, kMsgClose, static_cast<os::WParam>(result), 0);
}

void CWindowWnd::DestroyWindow() {
    Destroy(false);
}

void CWindowWnd::DestroyWithoutFinalMessage() {
    Destroy(true);
}

void CWindowWnd::Destroy(bool fromDestructor) {
    if (hwnd_ == 0 || destroying_) return;
    destroying_ = true;
    if (modal_) {
        std::shared_ptr<ModalState> state = std::move(modal_);
        state->done = true;
        state->result = modalResult_;
        std::erase(ModalStack(), this);
        GetView().OnModalEnd(this);
        if (CWindowWnd* o = FromHandle(owner_)) {
            o->EnableWindow(true);
            // The owner takes the keyboard back before this window goes: without a window
            // manager to hand it on, the input focus would fall to the desktop's root, and the
            // owner, a dialog waiting for its field to be corrected, would take no key.
            if (o->IsVisible() && !o->IsMinimized()) o->SetForeground();
        }
    }
    HandleMessage(kMsgDestroy, 0, 0);
    if (visible_) {
        visible_ = false;
        GetView().OnWindowShow(this, false);
    }
    GetView().OnWindowDestroyed(this);
    const os::WindowHandle hwnd = hwnd_;
    Windows().erase(hwnd);
    os::DestroyWindowHandle(hwnd);
    hwnd_ = 0;
    destroying_ = false;
    if (!fromDestructor) OnFinalMessage(hwnd);
}

void CWindowWnd::OnFinalMessage(os::WindowHandle) {}

void CWindowWnd::CenterWindow() {
    if (hwnd_ == 0) return;
    Rect area = GetView().GetWorkArea();
    if (CWindowWnd* o = FromHandle(owner_); o != nullptr && o->IsVisible() && !o->IsMinimized()) {
        area = o->GetWindowRect();
    }
    const int w = rect_.Width();
    const int h = rect_.Height();
    const Point at = KeptOnWorkArea(
        {area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2}, {w, h});
    MoveWindow(at.x, at.y, w, h);
}

void CWindowWnd::KeepOnWorkArea() {
    if (hwnd_ == 0) return;
    const Point at = KeptOnWorkArea({rect_.left, rect_.top}, {rect_.Width(), rect_.Height()});
    MoveWindow(at.x, at.y, rect_.Width(), rect_.Height());
}

void CWindowWnd::MoveWindow(int x, int y, int cx, int cy) {
    if (hwnd_ == 0) return;
    const Rect rc{x, y, x + std::max(0, cx), y + std::max(0, cy)};
    const bool resized = rc.Width() != rect_.Width() || rc.Height() != rect_.Height();
    if (rc == rect_) return;
    rect_ = rc;
    GetView().OnWindowMove(this, rect_);
    if (resized) {
        if (CPaintManagerUI* pm = GetPaintManager()) pm->SetClientSize({rc.Width(), rc.Height()});
    }
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    MoveWindow(rect_.left, rect_.top, cx, cy);
}

void CWindowWnd::SetWindowPos(int x, int y) {
    MoveWindow(x, y, rect_.Width(), rect_.Height());
}

void CWindowWnd::SetWindowText(const std::string& title) {
    title_ = title;
    if (hwnd_ != 0) GetView().OnWindowTitle(this);
}

void CWindowWnd::SetIcon(const std::string& image) {
    icon_ = image;
    if (hwnd_ != 0) GetView().OnWindowIcon(this);
}

os::LResult CWindowWnd::SendMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam) {
    return os::SendMessage(hwnd_, message, wParam, lParam);
}

bool CWindowWnd::PostMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam) {
    return os::PostMessage(hwnd_, message, wParam, lParam);
}

os::LResult CWindowWnd::HandleMessage(std::uint32_t message, os::WParam wParam, os::LParam) {
    switch (message) {
        case kMsgClose:
            modalResult_ = static_cast<int>(wParam);
            DestroyWindow();
            return 0;
        case kMsgSysCommand:
            if (wParam == kScMinimize) {
                Minimize();
            } else if (wParam == kScRestore) {
                Restore();
            } else if (wParam == kScClose) {
                Close(0);
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace ui
