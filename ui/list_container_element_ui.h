// A list row that holds controls of its own, usually built from a skin file of its own
// (CDialogBuilder::Create with the row's file); its labels are found with FindSubControl.
// Threads: UI thread only.
#pragma once

#include "ui/horizontal_layout_ui.h"
#include "ui/list_owner_ui.h"

namespace ui {

class CListContainerElementUI : public CHorizontalLayoutUI, public IListItemUI {
  public:
    const char* GetClass() const override { return "ListContainerElement"; }

    int GetIndex() const override { return index_; }
    void SetIndex(int index) override { index_ = index; }
    IListOwnerUI* GetOwner() const override { return owner_; }
    void SetOwner(IListOwnerUI* owner) override { owner_ = owner; }
    bool IsSelected() const override { return selected_; }
    void Select(bool selected) override;

    bool Activate() override;

  private:
    IListOwnerUI* owner_ = nullptr;
    int index_ = -1;
    bool selected_ = false;
};

}  // namespace ui
