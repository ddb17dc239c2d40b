// SPDX-License-Identifier: MIT
// A notification server of the tests' own: owns org.freedesktop.Notifications on the session
// bus that DBUS_SESSION_BUS_ADDRESS names, answers every Notify, and prints one line for each on
// standard output: the summary, a tab, the body, a tab, the urgency hint. It prints "ready" once
// it owns the name, and ends when its standard input closes.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QVariantMap>

#include <unistd.h>

#include <cstdio>

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";

class Server final : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> args = message.arguments();
        if (message.member() != QLatin1String("Notify") || args.size() != 8) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, {}));
            return true;
        }
        const auto hints = qdbus_cast<QVariantMap>(args[6]);
        std::printf("%s\t%s\t%d\n", args[3].toString().toUtf8().constData(),
                    args[4].toString().toUtf8().constData(),
                    hints.value(QStringLiteral("urgency")).toInt());
        std::fflush(stdout);
        connection.send(message.createReply(QVariant::fromValue(++lastId_)));
        return true;
    }

  private:
    uint lastId_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Server server;
    if (!bus.registerVirtualObject(QString::fromLatin1(kPath), &server) ||
        !bus.registerService(QString::fromLatin1(kService))) {
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) <= 0) app.quit();
    });
    return app.exec();
}
