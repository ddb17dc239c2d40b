// SPDX-License-Identifier: MIT
// The program's own interface on a private session bus, met by a peer of the test's own
// against the emulated mouse on its cable: every property read, PropertiesChanged on a battery
// report, a DPI press and a profile switch, SelectProfile written to the mouse with the window
// following, SetDpi out of range refused by name with nothing written, and the name kept from
// a second program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QObject>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_wnd.h"
#include "app/program.h"
#include "emu/emulated_mouse.h"
#include "model/profile_store.h"
#include "os/clock.h"
#include "os/mouse_bus.h"
#include "tests/app/session_bus_window_test.h"
#include "tests/app/window_options.h"
#include "tests/os/temp_folder.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/dbus_mouse_bus.h"
#include "ui/qt/offscreen_session.h"
#include "ui/resource_manager.h"

namespace {

const QString kService = QStringLiteral("org.varok.Varok");
const QString kPath = QStringLiteral("/org/varok/Varok");
const QString kInterface = QStringLiteral("org.varok.Varok1");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

const auto* const g_bus = ::testing::AddGlobalTestEnvironment(new app_test::SessionBusApp);

}  // namespace

// The PropertiesChanged signals the peer heard, each as its map of changed properties.
class ChangeLog : public QObject {
    Q_OBJECT
  public:
    std::vector<QVariantMap> changes;
    // Whether a signal since `from` carried `name`.
    bool Carried(std::size_t from, const QString& name) const {
        for (std::size_t i = from; i < changes.size(); ++i)
            if (changes[i].contains(name)) return true;
        return false;
    }
  public slots:
    void Changed(const QString& interface, const QVariantMap& changed, const QStringList&) {
        if (interface == kInterface) changes.push_back(changed);
    }
};

namespace {

class BusInterfaceTest : public app_test::SessionBusWindowTest {
  protected:
    void SetUp() override {
        SessionBusWindowTest::SetUp();
        if (IsSkipped()) return;
        service_ = std::make_unique<ui::qt::DBusMouseBus>();
        os::SetMouseBus(service_.get());
        peer_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peer")));
        ASSERT_TRUE(peer_->isConnected());
        ASSERT_TRUE(peer_->connect(kService, kPath, kProperties,
                                   QStringLiteral("PropertiesChanged"), &log_,
                                   SLOT(Changed(QString, QVariantMap, QStringList))));
    }
    void ReleaseBus() override {
        os::SetMouseBus(nullptr);
        service_.reset();
        if (peer_ != nullptr) QDBusConnection::disconnectFromBus(peer_->name());
    }

    QDBusMessage Call(const QString& interface, const QString& member, const QVariantList& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, member);
        call.setArguments(args);
        QDBusPendingCall pending = peer_->asyncCall(call);
        EXPECT_TRUE(RunUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    }
    QVariantMap All() {
        const QDBusMessage reply = Call(kProperties, QStringLiteral("GetAll"), {kInterface});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return qdbus_cast<QVariantMap>(reply.arguments().value(0));
    }
    QVariant Get(const char* name) {
        const QDBusMessage reply =
            Call(kProperties, QStringLiteral("Get"), {kInterface, QString::fromLatin1(name)});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << name;
        return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
    }
    // Profiles, a(is), as "index:name" entries.
    static std::vector<std::string> Profiles(const QVariant& value) {
        std::vector<std::string> out;
        const QDBusArgument arg = qvariant_cast<QDBusArgument>(value);
        arg.beginArray();
        while (!arg.atEnd()) {
            int index = 0;
            QString name;
            arg.beginStructure();
            arg >> index >> name;
            arg.endStructure();
            out.push_back(std::to_string(index) + ":" + name.toStdString());
        }
        arg.endArray();
        return out;
    }

    std::unique_ptr<ui::qt::DBusMouseBus> service_;
    std::unique_ptr<QDBusConnection> peer_;
    ChangeLog log_;
};

TEST_F(BusInterfaceTest, PropertiesFollowTheMouseAndTheMethodsWriteAsTheListDoes) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    model::ProfileList list = app_test::NamedProfiles({u"Office", u"Arena"});
    list[1]->dpiX[0] = 30;  // 1500 DPI
    ASSERT_TRUE(model::ProfileStore(folder_ / "Data/").SaveStore(list, model::StoreHeader{}));
    mouse.Plug(emu::Transport::kCable);
    app::CMainWnd& wnd = Start();
    ASSERT_TRUE(RunUntil([&] { return service_->OwnsName() && wnd.Hub().Links().AnyRouteUp(); }));
    // On its cable the mouse charges, and its level is not known.
    ASSERT_TRUE(RunUntil([&] { return Get("Charging").toBool(); }));

    // Every property, by GetAll and by Get.
    const QVariantMap all = All();
    EXPECT_EQ(all.size(), 7);
    EXPECT_EQ(Profiles(all.value(QStringLiteral("Profiles"))),
              (std::vector<std::string>{"0:Office", "1:Arena"}));
    EXPECT_EQ(Profiles(Get("Profiles")), (std::vector<std::string>{"0:Office", "1:Arena"}));
    EXPECT_EQ(Get("CurrentProfile").toInt(), 0);
    EXPECT_EQ(Get("Battery").toInt(), -1);
    EXPECT_EQ(Get("Routes").toStringList(), QStringList{QStringLiteral("cable")});
    const int stage = Get("DpiStage").toInt();
    EXPECT_EQ(stage, wnd.Hub().State().current->dpiStage + 1);
    EXPECT_EQ(Get("Dpi").toInt(), mouse.State().stageDpi[static_cast<std::size_t>(stage - 1)]);

    // The interface served is the one installed: every member of the XML, of the same type.
    const QDBusMessage served = Call(QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                     QStringLiteral("Introspect"), {});
    const QString xml = served.arguments().value(0).toString();
    QFile installed(QStringLiteral(VAROK_SOURCE_DIR "packaging/org.varok.Varok1.xml"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(installed.readAll());
    static const QRegularExpression kMember(
        QStringLiteral("<(property|method|arg) name=\"[^\"]+\"( type=\"[^\"]+\")?"));
    int members = 0;
    for (auto m = kMember.globalMatch(text); m.hasNext(); ++members) {
        const QString member = m.next().captured(0);
        EXPECT_TRUE(xml.contains(member)) << member.toStdString();
    }
    EXPECT_EQ(members, 12);

    // A battery report.
    std::size_t from = log_.changes.size();
    mouse.SetBattery(100, false);
    ASSERT_TRUE(RunUntil([&] { return log_.Carried(from, QStringLiteral("Battery")); }));
    EXPECT_EQ(log_.changes.back().value(QStringLiteral("Battery")).toInt(), 100);
    EXPECT_FALSE(log_.changes.back().value(QStringLiteral("Charging")).toBool());

    // A press of the DPI button.
    from = log_.changes.size();
    mouse.PressDpiButton();
    ASSERT_TRUE(RunUntil([&] { return log_.Carried(from, QStringLiteral("DpiStage")); }));
    EXPECT_EQ(Get("DpiStage").toInt(), mouse.State().currentStage + 1);

    // SetDpi out of range: refused by name, nothing written.
    session_->Settle();
    mouse.ClearWrites();
    const std::vector<std::int32_t> before(wnd.Hub().State().current->dpiX.begin(),
                                           wnd.Hub().State().current->dpiX.end());
    struct Bad {
        int stage;
        int dpi;
    };
    for (const Bad bad : {Bad{1, 26100}, Bad{1, 40}, Bad{1, 10050}, Bad{0, 800}, Bad{9, 800}}) {
        const QDBusMessage reply = Call(kInterface, QStringLiteral("SetDpi"), {bad.stage, bad.dpi});
        EXPECT_EQ(reply.errorName().toStdString(), "org.varok.Varok1.Error.OutOfRange")
            << bad.stage << " " << bad.dpi;
        EXPECT_FALSE(reply.errorMessage().isEmpty());
    }
    session_->Settle();
    EXPECT_TRUE(mouse.Writes().empty());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), wnd.Hub().State().current->dpiX.begin()));
    // In range: written to the mouse, and said.
    from = log_.changes.size();
    EXPECT_EQ(Call(kInterface, QStringLiteral("SetDpi"), {1, 1200}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_TRUE(RunUntil([&] { return mouse.State().stageDpi[0] == 1200; }));

    // SelectProfile: as a click in the list, the window and the mouse follow.
    EXPECT_EQ(Call(kInterface, QStringLiteral("SelectProfile"), {2}).errorName().toStdString(),
              "org.varok.Varok1.Error.NoSuchProfile");
    from = log_.changes.size();
    EXPECT_EQ(Call(kInterface, QStringLiteral("SelectProfile"), {1}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(RunUntil([&] { return mouse.State().stageDpi[0] == 1500; }));
    EXPECT_EQ(wnd.Hub().CurrentIndex(), 1u);
    ASSERT_TRUE(RunUntil([&] { return log_.Carried(from, QStringLiteral("CurrentProfile")); }));
    EXPECT_EQ(Get("CurrentProfile").toInt(), 1);

    // A second program neither takes the name nor queues for it.
    const QString owner = peer_->interface()->serviceOwner(kService).value();
    ui::qt::DBusMouseBus second("second");
    second.Serve({});
    EXPECT_FALSE(second.OwnsName());
    const auto taken = peer_->interface()->registerService(
        kService, QDBusConnectionInterface::ReplaceExistingService,
        QDBusConnectionInterface::DontAllowReplacement);
    EXPECT_NE(taken.value(), QDBusConnectionInterface::ServiceRegistered);
    EXPECT_EQ(peer_->interface()->serviceOwner(kService).value(), owner);
}

}  // namespace

#include "bus_interface_test.moc"
