// SPDX-License-Identifier: MIT
// The two small contracts between a list (or combo box) and its rows.
// Threads: UI thread only.
#pragma once

namespace ui {

// A list or combo box that owns selectable rows.
class IListOwnerUI {
  public:
    virtual ~IListOwnerUI() = default;
    // Selects row `index`. A negative or out-of-range index clears the selection, raises nothing
    // and returns false. Selecting the row that is already selected raises nothing. Otherwise
    // the new row is selected and, with `triggerEvent`, "itemselect" is raised (wParam = new
    // index, lParam = old index, -1 for none).
    virtual bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) = 0;
    virtual int GetCurSel() const = 0;
};

// A row of a list or combo box.
class IListItemUI {
  public:
    virtual ~IListItemUI() = default;
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int index) = 0;
    virtual IListOwnerUI* GetOwner() const = 0;
    virtual void SetOwner(IListOwnerUI* owner) = 0;
    virtual bool IsSelected() const = 0;
    // Sets the row's own flag only; owners call it. Use the owner's SelectItem to select.
    virtual void Select(bool selected) = 0;
};

}  // namespace ui
