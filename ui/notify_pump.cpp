// SPDX-License-Identifier: MIT
#include "ui/notify_pump.h"

#include "ui/control_ui.h"

namespace ui {

bool CNotifyPump::AddVirtualWnd(const std::string& name, CNotifyPump* pump) {
    if (name.empty() || pump == nullptr || pump == this) return false;
    return virtualWnds_.emplace(name, pump).second;
}

bool CNotifyPump::RemoveVirtualWnd(const std::string& name) {
    return virtualWnds_.erase(name) > 0;
}

CNotifyPump* CNotifyPump::GetVirtualWnd(const std::string& name) const {
    auto it = virtualWnds_.find(name);
    return it == virtualWnds_.end() ? nullptr : it->second;
}

bool CNotifyPump::NotifyPump(TNotifyUI& msg) {
    if (!msg.sVirtualWnd.empty()) {
        if (CNotifyPump* pump = GetVirtualWnd(msg.sVirtualWnd)) return pump->LoopDispatch(msg);
    }
    return LoopDispatch(msg);
}

void CNotifyPump::BindNotify(const std::string& type, Handler handler) {
    anyControl_[type] = std::move(handler);
}

void CNotifyPump::BindNotify(const std::string& type, const std::string& controlName,
                             Handler handler) {
    byControl_[{type, controlName}] = std::move(handler);
}

bool CNotifyPump::LoopDispatch(TNotifyUI& msg) {
    if (msg.pSender != nullptr && !byControl_.empty()) {
        auto it = byControl_.find({msg.sType, msg.pSender->GetName()});
        if (it != byControl_.end()) {
            // A copy: the handler may rebind.
            Handler h = it->second;
            h(msg);
            return true;
        }
    }
    auto it = anyControl_.find(msg.sType);
    if (it == anyControl_.end()) return false;
    Handler h = it->second;
    h(msg);
    return true;
}

}  // namespace ui
