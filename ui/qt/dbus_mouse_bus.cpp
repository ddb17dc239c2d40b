// SPDX-License-Identifier: MIT
#include "ui/qt/dbus_mouse_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include "os/trace.h"
#include "ui/qt/dbus_properties.h"

namespace ui::qt {

namespace {

constexpr char kBusService[] = "org.varok.Varok";
constexpr char kBusPath[] = "/org/varok/Varok";
constexpr char kBusInterface[] = "org.varok.Varok1";

// One entry of Profiles, as (is).
struct BusProfile {
    int index = 0;
    QString name;
};
using BusProfiles = QList<BusProfile>;

// What every object answers besides its own interface.
constexpr char kStandardInterfaces[] =
    "<interface name=\"org.freedesktop.DBus.Introspectable\">"
    "<method name=\"Introspect\"><arg name=\"xml_data\" type=\"s\" direction=\"out\"/></method>"
    "</interface>"
    "<interface name=\"org.freedesktop.DBus.Properties\">"
    "<method name=\"Get\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"property_name\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"value\" type=\"v\" direction=\"out\"/></method>"
    "<method name=\"GetAll\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"values\" type=\"a{sv}\" direction=\"out\"/></method>"
    "<signal name=\"PropertiesChanged\"><arg name=\"interface_name\" type=\"s\"/>"
    "<arg name=\"changed_properties\" type=\"a{sv}\"/>"
    "<arg name=\"invalidated_properties\" type=\"as\"/></signal>"
    "</interface>";

QString Latin(const char* s) {
    return QString::fromLatin1(s);
}

QString ErrorName(os::MouseBusError error) {
    switch (error) {
        case os::MouseBusError::kOutOfRange:
            return QStringLiteral("org.varok.Varok1.Error.OutOfRange");
        case os::MouseBusError::kNoMouse:
            return QStringLiteral("org.varok.Varok1.Error.NoMouse");
        case os::MouseBusError::kNoSuchProfile:
            return QStringLiteral("org.varok.Varok1.Error.NoSuchProfile");
        case os::MouseBusError::kNone:
            break;
    }
    return {};
}

QStringList Strings(const std::vector<std::string>& in) {
    QStringList out;
    for (const std::string& s : in) out.append(QString::fromStdString(s));
    return out;
}

// The properties of `state` that differ from `last`; all of them without `last`.
QVariantMap PropertiesOf(const os::MouseBusState& state, const os::MouseBusState* last) {
    QVariantMap out;
    if (last == nullptr || last->profiles != state.profiles) {
        BusProfiles profiles;
        for (std::size_t i = 0; i < state.profiles.size(); ++i)
            profiles.append({static_cast<int>(i), QString::fromStdString(state.profiles[i])});
        out.insert(QStringLiteral("Profiles"), QVariant::fromValue(profiles));
    }
    if (last == nullptr || last->currentProfile != state.currentProfile)
        out.insert(QStringLiteral("CurrentProfile"), state.currentProfile);
    if (last == nullptr || last->battery != state.battery)
        out.insert(QStringLiteral("Battery"), state.battery);
    if (last == nullptr || last->charging != state.charging)
        out.insert(QStringLiteral("Charging"), state.charging);
    if (last == nullptr || last->routes != state.routes)
        out.insert(QStringLiteral("Routes"), Strings(state.routes));
    if (last == nullptr || last->dpiStage != state.dpiStage)
        out.insert(QStringLiteral("DpiStage"), state.dpiStage);
    if (last == nullptr || last->dpi != state.dpi) out.insert(QStringLiteral("Dpi"), state.dpi);
    return out;
}

QDBusArgument& operator<<(QDBusArgument& arg, const BusProfile& p) {
    arg.beginStructure();
    arg << p.index << p.name;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, BusProfile& p) {
    arg.beginStructure();
    arg >> p.index >> p.name;
    arg.endStructure();
    return arg;
}

}  // namespace

}  // namespace ui::qt

Q_DECLARE_METATYPE(ui::qt::BusProfile)
Q_DECLARE_METATYPE(ui::qt::BusProfiles)

namespace ui::qt {

class DBusMouseBus::Object final : public QDBusVirtualObject {
  public:
    explicit Object(QDBusConnection connection) : bus(std::move(connection)) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.varok.Varok1\">"
            "<property name=\"Profiles\" type=\"a(is)\" access=\"read\"/>"
            "<property name=\"CurrentProfile\" type=\"i\" access=\"read\"/>"
            "<property name=\"Battery\" type=\"i\" access=\"read\"/>"
            "<property name=\"Charging\" type=\"b\" access=\"read\"/>"
            "<property name=\"Routes\" type=\"as\" access=\"read\"/>"
            "<property name=\"DpiStage\" type=\"i\" access=\"read\"/>"
            "<property name=\"Dpi\" type=\"i\" access=\"read\"/>"
            "<method name=\"SelectProfile\">"
            "<arg name=\"index\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"SetDpi\"><arg name=\"stage\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"dpi\" type=\"i\" direction=\"in\"/></method>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QVariantList args = message.arguments();
        if (AnswerProperties(message, connection, Latin(kBusInterface),
                             PropertiesOf(state, nullptr)))
            return true;
        const QString member = message.member();
        // Qt hands a virtual object every call to its path, its introspection too.
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable") &&
            member == QLatin1String("Introspect")) {
            connection.send(message.createReply(
                QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object "
                               "Introspection 1.0//EN\"\n \"http://www.freedesktop.org/"
                               "standards/dbus/1.0/introspect.dtd\">\n<node>") +
                introspect(message.path()) + kStandardInterfaces + QStringLiteral("</node>\n")));
            return true;
        }
        const bool select =
            member == QLatin1String("SelectProfile") && message.signature() == QLatin1String("i");
        const bool dpi =
            member == QLatin1String("SetDpi") && message.signature() == QLatin1String("ii");
        if (!select && !dpi) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
            return true;
        }
        os::MouseBusAnswer answer{os::MouseBusError::kNoMouse, "the program is ending"};
        if (select && handlers.selectProfile) answer = handlers.selectProfile(args[0].toInt());
        if (dpi && handlers.setDpi) answer = handlers.setDpi(args[0].toInt(), args[1].toInt());
        if (answer.error == os::MouseBusError::kNone) {
            connection.send(message.createReply());
        } else {
            connection.send(message.createErrorReply(ErrorName(answer.error),
                                                     QString::fromStdString(answer.message)));
        }
        return true;
    }

    QDBusConnection bus;
    os::MouseBusHandlers handlers;
    os::MouseBusState state;
    bool published = false;
};

DBusMouseBus::DBusMouseBus(const std::string& connection)
    : object_(std::make_unique<Object>(
          connection.empty() ? QDBusConnection::sessionBus()
                             : QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                             QString::fromStdString(connection)))) {
    qDBusRegisterMetaType<BusProfile>();
    qDBusRegisterMetaType<BusProfiles>();
}

DBusMouseBus::~DBusMouseBus() {
    Withdraw();
    const QString name = object_->bus.name();
    const bool own = name != QDBusConnection::sessionBus().name();
    object_.reset();
    if (own) QDBusConnection::disconnectFromBus(name);
}

void DBusMouseBus::Serve(os::MouseBusHandlers handlers) {
    object_->handlers = std::move(handlers);
    if (registered_) return;
    QDBusConnectionInterface* names =
        object_->bus.isConnected() ? object_->bus.interface() : nullptr;
    if (names == nullptr) {
        os::Trace("no session bus: the D-Bus interface is not served\n");
        return;
    }
    registered_ = object_->bus.registerVirtualObject(Latin(kBusPath), object_.get());
    if (!registered_) {
        os::Trace("the D-Bus object is taken\n");
        return;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        names->registerService(Latin(kBusService), QDBusConnectionInterface::DontQueueService,
                               QDBusConnectionInterface::DontAllowReplacement);
    ownsName_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!ownsName_) os::Trace("the name %s has another owner\n", kBusService);
}

void DBusMouseBus::Publish(const os::MouseBusState& state) {
    const bool first = !object_->published;
    const QVariantMap changed = PropertiesOf(state, first ? nullptr : &object_->state);
    object_->state = state;
    object_->published = true;
    if (first || changed.isEmpty() || !ownsName_) return;
    QDBusMessage signal = QDBusMessage::createSignal(Latin(kBusPath), Latin(kPropertiesInterface),
                                                     QStringLiteral("PropertiesChanged"));
    signal << Latin(kBusInterface) << changed << QStringList();
    object_->bus.send(signal);
}

void DBusMouseBus::Withdraw() {
    object_->handlers = {};
    if (ownsName_) object_->bus.interface()->unregisterService(Latin(kBusService));
    if (registered_) object_->bus.unregisterObject(Latin(kBusPath));
    ownsName_ = false;
    registered_ = false;
}

}  // namespace ui::qt
