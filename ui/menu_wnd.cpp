// SPDX-License-Identifier: MIT
#include "ui/menu_wnd.h"

#include <cstdlib>
#include <mutex>

#include "os/trace.h"
#include "ui/dialog_builder.h"
#include "ui/event_loop.h"
#include "ui/menu_element_ui.h"
#include "ui/menu_ui.h"
#include "ui/view.h"

namespace ui {

namespace {

constexpr int kDefaultMenuWidth = 160;
constexpr int kFrame = 2;

// Records travel as ids rather than pointers, so that a stale, repeated or foreign 1027 can
// never free or read memory it does not own.
struct CmdStore {
    std::mutex mutex;
    std::map<os::WParam, std::unique_ptr<MenuCmd>> records;
    os::WParam next = 1;
};

CmdStore& Store() {
    static CmdStore store;
    return store;
}

os::WParam Keep(std::unique_ptr<MenuCmd> cmd) {
    CmdStore& s = Store();
    std::lock_guard lock(s.mutex);
    const os::WParam id = s.next++;
    s.records[id] = std::move(cmd);
    return id;
}

}  // namespace

std::unique_ptr<MenuCmd> CMenuWnd::TakeMenuCmd(os::WParam id) {
    CmdStore& s = Store();
    std::lock_guard lock(s.mutex);
    auto it = s.records.find(id);
    if (it == s.records.end()) return nullptr;
    std::unique_ptr<MenuCmd> cmd = std::move(it->second);
    s.records.erase(it);
    return cmd;
}

bool CMenuWnd::PostCommand(os::WindowHandle owner, std::unique_ptr<MenuCmd> cmd) {
    const os::WParam id = Keep(std::move(cmd));
    if (os::PostMessage(owner, kMsgMenuClick, id, 0)) return true;
    TakeMenuCmd(id);
    return false;
}

std::size_t CMenuWnd::PendingMenuCmdCount() {
    CmdStore& s = Store();
    std::lock_guard lock(s.mutex);
    return s.records.size();
}

CMenuWnd::CMenuWnd() = default;

CMenuWnd::~CMenuWnd() {
    DestroyWithoutFinalMessage();
}

bool CMenuWnd::Init(CMenuElementUI*, const std::string& skinFile, Point point,
                    CPaintManagerUI* owner, std::map<std::string, bool>* checkInfo,
                    std::uint32_t alignment) {
    if (IsWindow()) DestroyMenu();
    checkInfo_ = checkInfo;
    point_ = point;
    alignment_ = alignment;
    ownerWindow_ = owner != nullptr ? owner->GetPaintWindow() : 0;
    if (Create(ownerWindow_, {}, kWsPopup, kWsExToolWindow | kWsExTopmost, point.x, point.y, 0,
               0) == 0) {
        return false;
    }
    m_pm.Init(GetHWND(), GetWindowClassName());
    CDialogBuilder builder;
    CControlUI* root = builder.Create(skinFile, nullptr, &m_pm);
    for (const std::string& e : builder.GetErrors()) os::Trace("menu skin: %s\n", e.c_str());
    if (dynamic_cast<CMenuUI*>(root) == nullptr) {
        delete root;
        DestroyWithoutFinalMessage();
        return false;
    }
    m_pm.AttachDialog(root);
    if (checkInfo_ != nullptr) {
        for (const auto& [name, checked] : *checkInfo_) {
            if (CMenuElementUI* item = GetMenuUI()->FindItem(name)) item->SetChecked(checked);
        }
    }
    GetView().OnWindowSkin(this);
    ResizeMenu();
    ShowWindow(true);
    GetView().OnMenuPopup(this);
    return true;
}

CMenuWnd* CMenuWnd::CreateMenu(CMenuElementUI* ownerItem, const std::string& skinFile, Point point,
                               CPaintManagerUI* owner, std::map<std::string, bool>* checkInfo,
                               std::uint32_t alignment) {
    auto* menu = new CMenuWnd;
    if (!menu->Init(ownerItem, skinFile, point, owner, checkInfo, alignment)) {
        delete menu;
        return nullptr;
    }
    menu->selfDelete_ = true;
    return menu;
}

void CMenuWnd::DestroyMenu() {
    DestroyWindow();
}

CMenuUI* CMenuWnd::GetMenuUI() const {
    return dynamic_cast<CMenuUI*>(m_pm.GetRoot());
}

int CMenuWnd::GetVisibleItemCount() const {
    const CMenuUI* menu = GetMenuUI();
    return menu == nullptr ? 0 : menu->GetVisibleItemCount();
}

Rect CMenuWnd::PlacedRect(Size size) const {
    int x = point_.x;
    int y = point_.y;
    if ((alignment_ & eMenuAlignment_Right) != 0) x -= size.cx;
    if ((alignment_ & eMenuAlignment_Bottom) != 0) y -= size.cy;
    return {x, y, x + size.cx, y + size.cy};
}

void CMenuWnd::MoveMenu(Point topLeft) {
    const Rect rc = GetWindowRect();
    point_ = topLeft;
    if ((alignment_ & eMenuAlignment_Right) != 0) point_.x += rc.Width();
    if ((alignment_ & eMenuAlignment_Bottom) != 0) point_.y += rc.Height();
    MoveWindow(topLeft.x, topLeft.y, rc.Width(), rc.Height());
    GetView().OnMenuPopup(this);
}

void CMenuWnd::ResizeMenu() {
    const CMenuUI* menu = GetMenuUI();
    if (menu == nullptr) return;
    int width = SkinInt(m_pm.GetWindowAttribute("width"));
    if (width <= 0) width = kDefaultMenuWidth;
    int height = 2 * kFrame;
    for (int i = 0; i < menu->GetCount(); ++i) {
        auto* item = dynamic_cast<CMenuElementUI*>(menu->GetItemAt(i));
        if (item != nullptr && item->IsVisible()) height += item->GetItemHeight();
    }
    MoveWindow(PlacedRect({width, height}));
    GetView().OnMenuPopup(this);
}

bool CMenuWnd::ClickItem(const std::string& name) {
    CMenuUI* menu = GetMenuUI();
    CMenuElementUI* item = menu == nullptr ? nullptr : menu->FindItem(name);
    return item != nullptr && item->Activate();
}

void CMenuWnd::OnItemClick(CMenuElementUI* item) {
    if (!IsWindow() || !IsVisible()) return;
    auto cmd = std::make_unique<MenuCmd>();
    cmd->szName = item->GetName();
    cmd->szUserData = item->GetUserData();
    cmd->szText = item->GetText();
    cmd->bChecked = item->IsChecked();
    if (ownerWindow_ != 0) PostCommand(ownerWindow_, std::move(cmd));
    // Closed by a posted message: the item that called us is still on the stack.
    ShowWindow(false);
    Close(1);
}

os::LResult CMenuWnd::HandleMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam) {
    os::LResult result = 0;
    if (m_pm.MessageHandler(message, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void CMenuWnd::OnFinalMessage(os::WindowHandle) {
    if (selfDelete_) delete this;
}

}  // namespace ui
