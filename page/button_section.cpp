#include "page/button_section.h"

#include "os/trace.h"

namespace page {

void ButtonSection::Bind(const NotifyBinder& bind) const {
    ctx_.BindSectionSwitch(bind, "rv_5_check_button", "rv_5_hor_button");
}

void ButtonSection::Refresh(const model::ProfileSettings&) const {}

void ButtonSection::AssignButtonFunction(const std::string& name) const {
    // The button-function catalogue binds here; until then a menu choice changes nothing.
    os::Trace("AssignButtonFunction %s\r\n", name.c_str());
}

}  // namespace page
