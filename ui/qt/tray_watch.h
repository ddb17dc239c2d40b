// SPDX-License-Identifier: MIT
// Follows the desktop's tray while the program runs, so that a tray that comes after the
// start is used and one that goes is known: on X11 the tray manager's selection (the MANAGER
// announcement a new tray sends to the root window, the destruction of the manager's window),
// on D-Bus the name of the StatusNotifier watcher. Each change runs `changed` once, later, from
// Qt's event loop. On other platforms (offscreen, Wayland) no XEmbed tray is ever there.
//
// Ownership: installs itself as a native event filter of the application for its lifetime;
// create it after the QApplication and destroy it before. Threads: UI thread only.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace ui::qt {

class TrayWatch final : public QAbstractNativeEventFilter {
  public:
    explicit TrayWatch(std::function<void()> changed);
    ~TrayWatch() override;
    TrayWatch(const TrayWatch&) = delete;
    TrayWatch& operator=(const TrayWatch&) = delete;

    // Watches the window that owns the tray selection now; the owner calls it after every
    // change, before asking whether there is a tray. True when that window is another than
    // before (a new tray, or none): icons shown before have to be shown afresh.
    bool Rearm();
    // Whether an XEmbed tray owns the selection, as of the last Rearm; false off X11.
    bool XEmbedTray() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void Schedule();

    std::function<void()> changed_;
    QTimer timer_;
    struct X11;
    std::unique_ptr<X11> x11_;
    std::unique_ptr<QDBusServiceWatcher> dbus_;
};

}  // namespace ui::qt
