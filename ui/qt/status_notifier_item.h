// SPDX-License-Identifier: MIT
// A tray icon as a StatusNotifierItem of its own on the session bus, with its menu exported as
// com.canonical.dbusmenu. Qt's own tray asks once whether a StatusNotifier host is there and
// keeps that answer for the process's life, so a panel that starts after the program would
// never show its icon; this item follows the watcher instead: it registers whenever the
// watcher's name gets an owner, and asks again whether a host is there whenever the watcher
// says a host came or went.
//
// The item owns the name org.kde.StatusNotifierItem-<pid>-<number>, the objects
// /StatusNotifierItem and /MenuBar. Activate opens the window (`activate`), ContextMenu the
// window's own menu at the place given (`contextMenu`); an item chosen in the exported menu
// goes to `menuItem` by its name. The menu is read from `menu` whenever a tray asks for it.
//
// Ownership: the handlers must outlive the item. Threads: UI thread only.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/tray_icon.h"

class QDBusServiceWatcher;

namespace ui::qt {

class StatusNotifierItem {
  public:
    struct Handlers {
        std::function<void()> activate;
        std::function<void(int x, int y)> contextMenu;
        std::function<void(const std::string& name)> menuItem;
        std::function<std::vector<ui::TrayMenuItem>()> menu;
        // Hosted() changed.
        std::function<void()> hostChanged;
    };

    // Nothing is exported when `bus` is not connected, or another item of this process holds
    // the paths (Hosted() stays false then).
    StatusNotifierItem(QDBusConnection bus, int number, Handlers handlers);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Registered with a watcher that reports a host: a tray shows this item.
    bool Hosted() const { return hosted_; }
    const QString& ServiceName() const { return service_; }

    // `name` is looked up in the icon theme; the image in `file` is what trays without it draw.
    void SetIcon(const QString& file, const QString& name);
    void SetToolTip(const QString& title, const QString& text);
    // The menu source may give something else now: trays are told when it does.
    void MenuChanged();

  private:
    class ItemObject;
    class MenuObject;
    void Register();
    void AskForHost();
    void SetHosted(bool hosted);
    void Emit(const QString& path, const QString& interface, const QString& name,
              const QVariantList& arguments = {});

    QDBusConnection bus_;
    QString service_;
    Handlers handlers_;
    std::unique_ptr<ItemObject> item_;
    std::unique_ptr<MenuObject> menu_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    // Runs AskForHost from the watcher's host signals, which QtDBus delivers only to slots.
    QTimer hostSignal_;
    QString iconFile_;
    bool hosted_ = false;
    bool exported_ = false;
};

}  // namespace ui::qt
