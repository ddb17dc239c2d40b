// SPDX-License-Identifier: MIT
// A popup menu built from a menu skin, shown at a screen point. A click on an item posts
// kMsgMenuClick (1027) to the owner paint manager's window with wParam = the id of a MenuCmd
// record, whose first field is the item's name; the owner takes the record with TakeMenuCmd
// (which releases it) and the menu closes.
//
// Alignment: the point is the menu's left edge with eMenuAlignment_Left (the menu extends to
// the right), its right edge with eMenuAlignment_Right; its top with eMenuAlignment_Top, its
// bottom with eMenuAlignment_Bottom. Size: the width from the Menu element ("width", else
// 160), the height the sum of the visible items' heights plus a frame of 2 pixels above and
// below.
//
// Ownership: the caller owns a CMenuWnd it made; one made by CreateMenu deletes itself when it
// closes. Records not taken are released when the process ends (and counted by
// PendingMenuCmdCount). Threads: UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ui/paint_manager_ui.h"
#include "ui/window_wnd.h"

namespace ui {

class CMenuUI;
class CMenuElementUI;

enum MenuAlignment : std::uint32_t {
    eMenuAlignment_Left = 1 << 1,
    eMenuAlignment_Top = 1 << 2,
    eMenuAlignment_Right = 1 << 3,
    eMenuAlignment_Bottom = 1 << 4,
};

struct MenuCmd {
    std::string szName;  // the item's name
    std::string szUserData;
    std::string szText;  // the item's text as shown
    bool bChecked = false;
};

class CMenuWnd : public CWindowWnd {
  public:
    CMenuWnd();
    ~CMenuWnd() override;

    // Builds `skinFile` (relative to the skin folder) and shows the menu at `point` (screen).
    // `owner` receives the clicks (kMsgMenuClick to its window); `checkInfo` (optional, not
    // owned, must outlive the menu) gives items' check marks by name. False when the skin
    // could not be built or there is no event loop.
    bool Init(CMenuElementUI* ownerItem, const std::string& skinFile, Point point,
              CPaintManagerUI* owner, std::map<std::string, bool>* checkInfo = nullptr,
              std::uint32_t alignment = eMenuAlignment_Left | eMenuAlignment_Top);
    // A heap menu that deletes itself when it closes; nullptr on failure (already deleted).
    static CMenuWnd* CreateMenu(CMenuElementUI* ownerItem, const std::string& skinFile, Point point,
                                CPaintManagerUI* owner,
                                std::map<std::string, bool>* checkInfo = nullptr,
                                std::uint32_t alignment = eMenuAlignment_Left | eMenuAlignment_Top);
    // Closes the menu (no command is posted).
    void DestroyMenu();

    CMenuUI* GetMenuUI() const;
    int GetVisibleItemCount() const;
    // Moves the menu's top-left corner (screen), keeping its size.
    void MoveMenu(Point topLeft);
    // Sizes the menu to its visible items and re-applies the alignment at the last point.
    void ResizeMenu();

    // User input: clicks the item of that name (case-insensitive); false when there is none or
    // it is hidden or disabled.
    bool ClickItem(const std::string& name);
    // Called by an item's Activate.
    void OnItemClick(CMenuElementUI* item);

    const char* GetWindowClassName() const override { return "MenuWnd"; }
    CPaintManagerUI* GetPaintManager() override { return &m_pm; }
    os::LResult HandleMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam) override;

    // The record posted with kMsgMenuClick; released by this call. nullptr for an id that
    // names no record (a message without a record, or one already taken).
    static std::unique_ptr<MenuCmd> TakeMenuCmd(os::WParam id);
    // Posts kMsgMenuClick with `cmd` to `owner`, as a click on an item does; false (the record
    // released) when it could not be posted.
    static bool PostCommand(os::WindowHandle owner, std::unique_ptr<MenuCmd> cmd);
    static std::size_t PendingMenuCmdCount();

  protected:
    void OnFinalMessage(os::WindowHandle hwnd) override;

  private:
    Rect PlacedRect(Size size) const;
    CPaintManagerUI m_pm;
    os::WindowHandle ownerWindow_ = 0;  // a handle: the owner may be gone by the click
    std::map<std::string, bool>* checkInfo_ = nullptr;
    Point point_;
    std::uint32_t alignment_ = eMenuAlignment_Left | eMenuAlignment_Top;
    bool selfDelete_ = false;
};

}  // namespace ui
