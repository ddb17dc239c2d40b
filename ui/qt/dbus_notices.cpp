// SPDX-License-Identifier: MIT
#include "ui/qt/dbus_notices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "os/product.h"
#include "os/trace.h"

namespace ui::qt {

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr unsigned char kUrgencyNormal = 1;
constexpr unsigned char kUrgencyCritical = 2;
constexpr int kServerChoosesTimeout = -1;

}  // namespace

void DBusNotices::Show(const os::DesktopNotice& notice) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asked first: a call to a name nobody owns could start a server through bus activation
    // the user did not choose, or wait for one that never comes.
    const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (names == nullptr || !names->isServiceRegistered(QString::fromLatin1(kService)).value()) {
        os::Trace("no notification server: %s\n", notice.summary.c_str());
        return;
    }
    const QString entry = QString::fromLatin1(os::kDesktopEntryId);
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kService), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), entry);
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue(notice.urgent ? kUrgencyCritical : kUrgencyNormal));
    call << QString::fromUtf8(os::kProductString) << 0u << entry
         << QString::fromStdString(notice.summary) << QString::fromStdString(notice.body)
         << QStringList() << hints << kServerChoosesTimeout;
    if (!bus.send(call)) os::Trace("notice not sent: %s\n", notice.summary.c_str());
}

}  // namespace ui::qt
