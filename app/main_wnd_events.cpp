// SPDX-License-Identifier: MIT
// The main window's switchboard: its custom messages and timers, the device notices, the end
// signal, and the store commands of varokctl (see main_wnd.h).
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "app/main_wnd.h"
#include "app/store_request_server.h"
#include "device/link_messages.h"
#include "device/mouse_interfaces.h"
#include "device/store_request.h"
#include "os/end_signals.h"
#include "os/file_dialog.h"
#include "os/single_instance.h"
#include "os/text.h"
#include "os/trace.h"
#include "ui/event_loop.h"
#include "ui/msg_wnd.h"

namespace app {

namespace {

// One answer to a store request that waits for its save and, while a route is up, for the
// apply that carries it: given when the last of them has ended.
struct PendingAnswer {
    os::WParam ticket = 0;
    os::LocalReply reply;
    int waiting = 0;
    bool notSaved = false;
    bool notWritten = false;

    void OneEnded() {
        if (--waiting > 0) return;
        if (notSaved) {
            reply.status = device::kStoreNotSaved;
        } else if (notWritten) {
            reply.status = device::kStoreNotWritten;
        }
        os::SingleInstance::Answer(ticket, std::move(reply));
    }
};

}  // namespace

void CMainWnd::OnDeviceChange(os::WParam event, os::LParam id) {
    std::optional<os::DeviceBroadcast> broadcast = notifier_.TakeBroadcast(id);
    const bool isInterface =
        broadcast.has_value() && broadcast->deviceType == os::kDbtDevTypDeviceInterface;
    const std::string name = isInterface ? os::UpperCase(broadcast->name) : std::string();
    hub_.OnDeviceInterfaceChange(static_cast<std::uint32_t>(event), name);
    if (event == os::kDbtDevNodesChanged) {
        os::Trace("Succuss\n");
    } else if (event == os::kDbtDeviceArrival) {
        os::Trace("DBT_DEVICEARRIVAL.\n");
        if (!isInterface) return;
        os::Trace("%s\n", name.c_str());
        if (name.empty()) return;
        const device::InterfaceMatch match = device::MatchInterfaceName(name);
        if (match.maker && !accessNoticeShown_) m_pm.SetTimer(kTimerCheckAccess, kReopenDelayMs);
        if (match.receiver) m_pm.SetTimer(kTimerReopenReceiver, kReopenDelayMs);
        if (match.receiver4kArrival) m_pm.SetTimer(kTimerReopenReceiver4k, kReopenDelayMs);
    } else if (event == os::kDbtDeviceRemoveComplete) {
        if (isInterface && !name.empty()) hub_.OnReceiverRemoved(name);
    }
}

void CMainWnd::OnTimer(std::uintptr_t id) {
    if (id == kTimerDpiDisplay) {
        m_pm.KillTimer(id);
        if (CDPIMsg* display = std::exchange(dpiOsd_, nullptr)) display->Close();
    } else if (id == kTimerReopenReceiver) {
        m_pm.KillTimer(id);
        hub_.OpenReceiverListener();
    } else if (id == kTimerReopenReceiver4k) {
        m_pm.KillTimer(id);
        hub_.OpenReceiver4kListeners();
    } else if (id == kTimerStartAfterShow) {
        StartAfterFirstFrame();
    } else if (id == kTimerWaitForTray) {
        // No tray came: the window shows, as it is the only way to reach the program.
        EndWaitForTray(!TrayAvailable());
    } else if (id == kTimerEndInOrder) {
        EndInOrder();
    } else if (id == kTimerCheckAccess) {
        m_pm.KillTimer(id);
        CheckDeviceAccess();
    } else if (openRgb_ && openRgb_->OnTimer(id)) {
    } else if (id >= device::kTimerReceiverWatchdog && id <= device::kTimerCableSettle) {
        if (!page_.OnTimer(id)) hub_.OnTimer(id);
    }
}

os::LResult CMainWnd::HandleCustomMessage(std::uint32_t message, os::WParam wParam,
                                          os::LParam lParam, bool& handled) {
    handled = true;
    switch (message) {
        case ui::kMsgTrayIcon:
            if (lParam == ui::kMsgLButtonUp) {
                ShowFromTray();
            } else if (lParam == ui::kMsgRButtonUp) {
                OpenTrayMenu();
            }
            return 0;
        case ui::kMsgMenuClick:
            if (std::unique_ptr<ui::MenuCmd> cmd = ui::CMenuWnd::TakeMenuCmd(wParam))
                OnMenuCommand(*cmd);
            return 0;
        case ui::kMsgTrayAvailability:
            OnTrayAvailability();
            return 0;
        case os::kMsgShowRunningCopy: {
            os::Activation activation;
            os::SingleInstance::TakeActivation(wParam, activation);
            ShowForLaterStart(activation);
            return 0;
        }
        case os::kMsgEndSignal:
            // A logout or a kill: end as the tray's "exit" does, with the unapplied edits kept.
            os::Trace("end signal %d\n", static_cast<int>(wParam));
            // A session manager kills a program that does not end soon: the apply under way
            // stops, and what it did not write is written by the next one.
            hub_.CutWorkShort();
            if (endRounds_ < 0) {
                endRounds_ = 0;
                EndInOrder();
            }
            return 0;
        case device::kMsgLinkChanged:
            SwitchDeviceTab();
            PublishToBus();
            return 0;
        case device::kMsgDpiDisplay:
            ShowDpiOsd(wParam, lParam);
            PublishToBus();
            return 0;
        case kMsgApplyLanguage:
            ApplyLanguage(static_cast<int>(wParam));
            return 0;
        case kMsgStartupChoice:
            ChangeStartup(static_cast<int>(wParam));
            return 0;
        case kMsgFeedbackChoice:
            values_.feedback = static_cast<int>(wParam);
            settings_.WriteFeedbackSetting(wParam == 1 ? 1 : 0);
            return 0;
        case device::kMsgDriverEvent:
        case device::kMsgDriverAttach:
            hub_.OnDriverMessage(message, wParam, lParam);
            return 0;
        case device::kMsgRequestApply:
            hub_.RequestWorker(wParam, lParam);
            return 0;
        case device::kMsgLinkReady:
            return 0;
        case kMsgCheckAccess:
            CheckDeviceAccess();
            return 0;
        case kMsgStoreUnreadable:
            ui::CMsgWnd::Ask(GetHWND(), "warning_title_text", "store_unreadable_text");
            return 0;
        case kMsgDataFolderFellBack:
            ui::CMsgWnd::Ask(GetHWND(), "warning_title_text", "data_folder_fallback_text");
            return 0;
        case ui::kMsgFirstFrame:
            StartAfterFirstFrame();
            return 0;
        case os::kMsgLocalRequest:
            // A store command needs the stores: in before it is served, however early.
            StartAfterFirstFrame();
            ServeLocalRequest(wParam);
            return 0;
        case os::kMsgDeviceChange:
            OnDeviceChange(wParam, lParam);
            return 0;
        case kMsgOpenRgbChanges:
            if (openRgb_) openRgb_->OnChanges();
            return 0;
        case os::kMsgTimer:
            OnTimer(wParam);
            handled = false;
            return 0;
        default:
            break;
    }
    if (std::find(std::begin(kConsumedMessages), std::end(kConsumedMessages), message) !=
        std::end(kConsumedMessages))
        return 0;
    handled = false;
    return 0;
}

void CMainWnd::EndInOrder() {
    // A window destroyed under a dialog's loop takes the dialog's owner with it while the
    // dialog still runs; each loop returns first, the innermost first.
    bool open = os::CurrentFileDialog().CancelOpen();
    if (!open) {
        if (ui::CWindowWnd* modal = ui::CWindowWnd::CurrentModal();
            modal != nullptr && modal != this) {
            modal->Close(0);
            open = true;
        }
    }
    const ui::IEventLoop* loop = ui::GetEventLoop();
    if (loop != nullptr && loop->ModalDepth() > 0) open = true;
    if (open && ++endRounds_ <= kEndInOrderTries) {
        m_pm.SetTimer(kTimerEndInOrder, kEndInOrderMs);
        return;
    }
    if (open) os::Trace("a dialog did not close at the end signal\n");
    m_pm.KillTimer(kTimerEndInOrder);
    DestroyWindow();
}

void CMainWnd::ServeLocalRequest(os::WParam ticket) {
    os::LocalRequest request;
    if (!os::SingleInstance::TakeRequest(ticket, request)) return;
    StoreRequestServer::Served served = StoreRequestServer::Serve(hub_, request);
    if (served.afterSave) {
        // Both before the apply is asked for, so that it is the one waited for.
        auto answer = std::make_shared<PendingAnswer>();
        answer->ticket = ticket;
        answer->reply = std::move(served.reply);
        answer->waiting = served.afterApply ? 2 : 1;
        if (served.afterApply) {
            hub_.AfterNextApply([answer](bool reachedMouse) {
                answer->notWritten = !reachedMouse;
                answer->OneEnded();
            });
        }
        hub_.SaveSoon([answer](bool saved) {
            answer->notSaved = !saved;
            answer->OneEnded();
        });
    } else {
        os::SingleInstance::Answer(ticket, std::move(served.reply));
    }
    // As after an import of the page's own: the new current profile is shown and written to
    // the mouse.
    if (served.changed) {
        page_.ProfilesChanged();
        UpdateTray();
    }
}

}  // namespace app
