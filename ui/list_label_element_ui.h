// A plain text row of a list or combo box. Activate() (the user's click) selects it through
// its owner with a notification. Threads: UI thread only.
#pragma once

#include "ui/label_ui.h"
#include "ui/list_owner_ui.h"

namespace ui {

class CListLabelElementUI : public CLabelUI, public IListItemUI {
  public:
    const char* GetClass() const override { return "ListLabelElement"; }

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
