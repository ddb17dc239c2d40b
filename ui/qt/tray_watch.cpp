// SPDX-License-Identifier: MIT
#include "ui/qt/tray_watch.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <cstdlib>
#include <string>

namespace ui::qt {

namespace {

constexpr char kStatusNotifierWatcher[] = "org.kde.StatusNotifierWatcher";

xcb_atom_t InternAtom(xcb_connection_t* c, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Adds `mask` to what this client selects on `window`, keeping what Qt selected there.
void SelectEvents(xcb_connection_t* c, xcb_window_t window, std::uint32_t mask) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (reply == nullptr) return;
    const std::uint32_t have = reply->your_event_mask;
    std::free(reply);
    if ((have & mask) == mask) return;
    const std::uint32_t value = have | mask;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &value);
    xcb_flush(c);
}

}  // namespace

struct TrayWatch::X11 {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t manager = XCB_ATOM_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_window_t tray = XCB_WINDOW_NONE;
};

TrayWatch::TrayWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (changed_) changed_();
    });

    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* native =
        app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (native != nullptr && native->connection() != nullptr) {
        x11_ = std::make_unique<X11>();
        X11& x = *x11_;
        x.connection = native->connection();
        // The screen the display names, as Qt's own connection chose it.
        int screen = 0;
        char* host = nullptr;
        int display = 0;
        if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
        std::free(host);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x.connection));
        for (int i = 0; it.rem > 0 && i < screen; ++i) xcb_screen_next(&it);
        if (it.rem > 0) x.root = it.data->root;
        x.manager = InternAtom(x.connection, "MANAGER");
        x.selection = InternAtom(x.connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screen));
        // A new tray announces itself to the root window's structure listeners.
        if (x.root != XCB_WINDOW_NONE)
            SelectEvents(x.connection, x.root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        dbus_ =
            std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(kStatusNotifierWatcher), bus,
                                                  QDBusServiceWatcher::WatchForRegistration |
                                                      QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(dbus_.get(), &QDBusServiceWatcher::serviceRegistered, &timer_,
                         [this] { Schedule(); });
        QObject::connect(dbus_.get(), &QDBusServiceWatcher::serviceUnregistered, &timer_,
                         [this] { Schedule(); });
    }
    Rearm();
}

TrayWatch::~TrayWatch() {
    if (x11_ != nullptr && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TrayWatch::Rearm() {
    if (x11_ == nullptr || x11_->selection == XCB_ATOM_NONE) return false;
    X11& x = *x11_;
    const xcb_window_t before = x.tray;
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        x.connection, xcb_get_selection_owner(x.connection, x.selection), nullptr);
    x.tray = reply != nullptr ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
    std::free(reply);
    // Its end is the tray's end (a panel that quits or crashes).
    if (x.tray != XCB_WINDOW_NONE && x.tray != before)
        SelectEvents(x.connection, x.tray, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    return x.tray != before;
}

bool TrayWatch::XEmbedTray() const {
    return x11_ != nullptr && x11_->tray != XCB_WINDOW_NONE;
}

void TrayWatch::Schedule() {
    timer_.start();
}

bool TrayWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (x11_ == nullptr || eventType != "xcb_generic_event_t" || message == nullptr) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
        case XCB_CLIENT_MESSAGE: {
            const auto* cm = static_cast<const xcb_client_message_event_t*>(message);
            if (cm->type == x11_->manager && cm->format == 32 &&
                cm->data.data32[1] == x11_->selection)
                Schedule();
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            // Ours or the tray's: Qt learns of a tray's end from this event, and may have known
            // of a tray window that was not ours to watch (one that went before we started
            // watching), so its answer is asked again after any window's end. That is rare
            // (a dialog or menu closing) and costs one round trip.
            const auto* dn = static_cast<const xcb_destroy_notify_event_t*>(message);
            if (dn->window == x11_->tray) x11_->tray = XCB_WINDOW_NONE;
            Schedule();
            break;
        }
        default:
            break;
    }
    // Qt handles every event as it would without us.
    return false;
}

}  // namespace ui::qt
