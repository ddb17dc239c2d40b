// SPDX-License-Identifier: MIT
// A control with children: the base of layouts, list rows and lists. Owns its children.
//
// Threads: UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "ui/control_ui.h"

namespace ui {

class CContainerUI : public CControlUI {
  public:
    CContainerUI();
    ~CContainerUI() override;

    const char* GetClass() const override { return "Container"; }

    int GetCount() const { return static_cast<int>(items_.size()); }
    // nullptr when out of range.
    CControlUI* GetItemAt(int index) const;
    int GetItemIndex(const CControlUI* control) const;  // -1 when not a child
    // Takes ownership; false (and the control is deleted) when `control` is null or the index is
    // out of range.
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    // Removes and deletes the child.
    virtual bool Remove(CControlUI* control);
    virtual bool RemoveAt(int index);
    virtual void RemoveAll();

    // The first descendant (depth first, this included) with the name; nullptr when none.
    CControlUI* FindSubControl(const std::string& name) const;

    Rect GetInset() const { return inset_; }
    void SetInset(Rect inset);
    int GetChildPadding() const { return childPadding_; }
    void SetChildPadding(int padding);

    // Vertical scrolling in pixels: 0 .. GetScrollRange(). The range comes from the layout
    // (headless) or from the view.
    int GetScrollPos() const { return scrollPos_; }
    int GetScrollRange() const { return scrollRange_; }
    void SetScrollPos(int pos);
    void SetScrollRange(int range);
    // Scrolls to the end. Remembered as a request until the next layout when the range is not
    // known yet, so that a view that lays out later still scrolls to the end.
    virtual void EndDown();
    bool IsEndDownPending() const { return endDownPending_; }
    void ClearEndDownPending() { endDownPending_ = false; }

    void SetAttribute(const std::string& name, const std::string& value) override;
    void SetManager(CPaintManagerUI* manager, CContainerUI* parent, bool init = true) override;
    void ReloadText() override;
    void SetPos(Rect rc) override;

  protected:
    // Positions the children inside `rc` (minus the inset); the base stacks nothing and gives
    // each child the whole client rectangle, the layouts override.
    virtual void LayoutChildren(Rect client);

    std::vector<std::unique_ptr<CControlUI>> items_;

  private:
    void Adopt(CControlUI* control);
    Rect inset_;
    int childPadding_ = 0;
    int scrollPos_ = 0;
    int scrollRange_ = 0;
    bool endDownPending_ = false;
};

}  // namespace ui
