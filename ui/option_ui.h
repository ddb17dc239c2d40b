// SPDX-License-Identifier: MIT
// An option button. Options with the same group name in one window are exclusive: selecting
// one deselects the others. Threads: UI thread only.
#pragma once

#include "ui/button_ui.h"

namespace ui {

class COptionUI : public CButtonUI {
  public:
    ~COptionUI() override;

    const char* GetClass() const override { return "Option"; }

    const std::string& GetGroup() const { return group_; }
    void SetGroup(const std::string& group);

    bool IsSelected() const { return selected_; }
    // Selects or deselects. With `triggerEvent` a change raises "selectchanged" from this option
    // only: the others of the group are deselected silently, so that a handler sees exactly one
    // notification per user choice. Without `triggerEvent` nothing is raised at all. Setting the
    // state the option already has changes and raises nothing.
    virtual void Selected(bool selected, bool triggerEvent = true);

    // A user click: "click", then selection (in a group an already selected option stays
    // selected; without a group it toggles) with "selectchanged".
    bool Activate() override;

    void SetManager(CPaintManagerUI* manager, CContainerUI* parent, bool init = true) override;
    void SetAttribute(const std::string& name, const std::string& value) override;

  protected:
    // The notification of a change of the selection made by the user or by Selected(..., true).
    virtual void NotifySelection();

    bool selected_ = false;

  private:
    std::string group_;
};

}  // namespace ui
