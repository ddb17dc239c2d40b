// SPDX-License-Identifier: MIT
#include "macro_ui/rv_5_macro_wnd.h"

#include "ui/ui_defs.h"

namespace macro {

bool EditMacros(os::WindowHandle owner, MacroStore& store, const platform::HookEntryPoints* hooks) {
    CRV_5_Macro editor;
    editor.SetMacroStore(&store);
    editor.SetHooks(hooks);
    return editor.RunDialog(owner) >= 0;
}

CRV_5_Macro::CRV_5_Macro() {
    // Each section binds the handlers of its controls; what none binds goes on to the window's
    // own handling (a click to OnClick).
    const ui::NotifyBinder bind = [this](const std::string& type, const std::string& control,
                                         Handler handler) {
        BindNotify(type, control, std::move(handler));
    };
    bind(ui::kNotifyClick, "btn_exit", [this](ui::TNotifyUI&) { Close(1); });
    list_.Bind(bind);
    steps_.Bind(bind);
    panel_.Bind(bind);
    recorder_.Bind(bind);
}

CRV_5_Macro::~CRV_5_Macro() {
    // Here, while this class still handles the window's messages: the hooks go with it.
    DestroyWithoutFinalMessage();
}

void CRV_5_Macro::InitWindow() {
    ctx_.FindControls(GetHWND());
    list_.FindControls();
    steps_.FindControls();
    panel_.FindControls();
    recorder_.FindControls();
}

os::LResult CRV_5_Macro::HandleCustomMessage(std::uint32_t message, os::WParam wParam,
                                             os::LParam lParam, bool& handled) {
    handled = false;
    if (message == ui::kMsgTimer &&
        (wParam == kTimerShowInserted || wParam == kTimerShowRestored)) {
        m_pm.KillTimer(wParam);
        ctx_.ShowSelectedStep();
        handled = true;
        return 0;
    }
    return recorder_.HandleMessage(message, wParam, lParam, handled);
}

os::LResult CRV_5_Macro::OnDestroy(bool& handled) {
    ctx_.closing = true;
    // No hook outlives the window: a recording running at the close ends as its button would
    // end it, and so does key capture.
    recorder_.StopRecording();
    recorder_.StopKeyCapture();
    m_pm.KillTimer(kTimerShowInserted);
    m_pm.KillTimer(kTimerShowRestored);
    return WindowImplBase::OnDestroy(handled);
}

}  // namespace macro
