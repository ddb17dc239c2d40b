// SPDX-License-Identifier: MIT
#include "ui/qt/dbus_properties.h"

#include <QDBusVariant>
#include <QVariantList>

namespace ui::qt {

bool AnswerProperties(const QDBusMessage& message, const QDBusConnection& connection,
                      const QString& interface, const QVariantMap& properties) {
    if (message.interface() != QLatin1String(kPropertiesInterface)) return false;
    const QVariantList args = message.arguments();
    const QString asked = args.value(0).toString();
    if (message.member() == QLatin1String("GetAll")) {
        connection.send(message.createReply(asked == interface ? properties : QVariantMap{}));
        return true;
    }
    if (message.member() == QLatin1String("Get")) {
        const QString name = args.value(1).toString();
        if (asked != interface || !properties.contains(name)) {
            connection.send(message.createErrorReply(QDBusError::UnknownProperty, name));
        } else {
            connection.send(
                message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name)))));
        }
        return true;
    }
    connection.send(message.createErrorReply(QDBusError::PropertyReadOnly, message.member()));
    return true;
}

}  // namespace ui::qt
