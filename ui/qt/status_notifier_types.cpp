// SPDX-License-Identifier: MIT
#include "ui/qt/status_notifier_types.h"

#include <QDBusMetaType>

namespace ui::qt {

// Writes and reads each D-Bus struct field by field between beginStructure and endStructure, so
// the order of the streamed fields is the wire signature. Each writer is paired with a reader that
// must take the same fields in the same order; change both together. QtDBus reaches these
// operators through the registration at the end, and derives a type's signature by running its
// writer on a default value.
QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& p) {
    arg.beginStructure();
    arg << p.width << p.height << p.argb;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& p) {
    arg.beginStructure();
    arg >> p.width >> p.height >> p.argb;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& t) {
    arg.beginStructure();
    arg << t.iconName << t.pixmaps << t.title << t.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& t) {
    arg.beginStructure();
    arg >> t.iconName >> t.pixmaps >> t.title >> t.text;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuLayout& m) {
    arg.beginStructure();
    arg << m.id << m.properties;
    // The element type is named up front so that an item without children still writes an empty
    // array of type av.
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const QDBusVariant& child : m.children) arg << child;
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuLayout& m) {
    arg.beginStructure();
    arg >> m.id >> m.properties;
    // Children are appended below, so whatever a reused target still holds must go first.
    m.children.clear();
    arg.beginArray();
    while (!arg.atEnd()) {
        // The child stays wrapped: its own layout is not decoded here, the caller unpacks each
        // level.
        QDBusVariant child;
        arg >> child;
        m.children.append(child);
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemProperties& m) {
    arg.beginStructure();
    arg << m.id << m.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemProperties& m) {
    arg.beginStructure();
    arg >> m.id >> m.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuEvent& e) {
    arg.beginStructure();
    arg << e.id << e.eventId << e.data << e.timestamp;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuEvent& e) {
    arg.beginStructure();
    arg >> e.id >> e.eventId >> e.data >> e.timestamp;
    arg.endStructure();
    return arg;
}

void RegisterStatusNotifierTypes() {
    // The static initialiser runs once; later calls do nothing.
    static const bool registered = [] {
        qDBusRegisterMetaType<SniPixmap>();
        // Lists are types of their own, and writing one, even empty, needs its element's
        // registration too.
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<MenuItemProperties>();
        qDBusRegisterMetaType<MenuItemPropertiesList>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<MenuEvents>();
        return true;
    }();
    (void)registered;
}

}  // namespace ui::qt
