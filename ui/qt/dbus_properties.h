// SPDX-License-Identifier: MIT
// The answer of an object of ours to org.freedesktop.DBus.Properties, from a table of its
// read-only properties: Get and GetAll from the table, Set refused as read-only.
//
// Threads: the connection's, as QDBusVirtualObject::handleMessage runs.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

namespace ui::qt {

inline constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

// False for a message of another interface, which is left unanswered.
bool AnswerProperties(const QDBusMessage& message, const QDBusConnection& connection,
                      const QString& interface, const QVariantMap& properties);

}  // namespace ui::qt
