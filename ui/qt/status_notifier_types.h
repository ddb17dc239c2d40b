// SPDX-License-Identifier: MIT
// The D-Bus structures of a StatusNotifierItem and of its exported menu (com.canonical.dbusmenu),
// with their marshalling, for the item and for whoever talks to one (a tray, a test).
// RegisterStatusNotifierTypes makes them known to QtDBus; call it before the first message.
#pragma once

#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace ui::qt {

// An image as (iiay): width, height, ARGB32 pixels in network byte order, row by row.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

// The tooltip as (sa(iiay)ss): icon name, icon images, title, text.
struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

// A menu item with its children as (ia{sv}av); each child a variant holding a MenuLayout.
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<QDBusVariant> children;
};

// One item's properties as (ia{sv}).
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<MenuItemProperties>;

// One event of EventGroup as (isvu).
struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& p);
const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& p);
QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& t);
const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& t);
QDBusArgument& operator<<(QDBusArgument& arg, const MenuLayout& m);
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuLayout& m);
QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemProperties& m);
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemProperties& m);
QDBusArgument& operator<<(QDBusArgument& arg, const MenuEvent& e);
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuEvent& e);

void RegisterStatusNotifierTypes();

}  // namespace ui::qt

Q_DECLARE_METATYPE(ui::qt::SniPixmap)
Q_DECLARE_METATYPE(ui::qt::SniToolTip)
Q_DECLARE_METATYPE(ui::qt::MenuLayout)
Q_DECLARE_METATYPE(ui::qt::MenuItemProperties)
Q_DECLARE_METATYPE(ui::qt::MenuEvent)
