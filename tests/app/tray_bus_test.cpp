// SPDX-License-Identifier: MIT
// The program's tray icon as a StatusNotifierItem, met by a panel of the test's own on a private
// session bus: a watcher that appears only once the program has started, and a host that
// registers with it later still, as they do at a login where the panel and the program start
// together. The item registers, the close button hides the window once a host shows the icon,
// and the exported menu lists the profiles; choosing one writes it to the emulated mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/main_wnd.h"
#include "app/program.h"
#include "emu/emulated_mouse.h"
#include "model/profile_store.h"
#include "os/clock.h"
#include "tests/app/session_bus_window_test.h"
#include "tests/app/window_options.h"
#include "tests/os/temp_folder.h"
#include "ui/menu_element_ui.h"
#include "ui/menu_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/offscreen_session.h"
#include "ui/qt/qt_view.h"
#include "ui/qt/status_notifier_item.h"
#include "ui/qt/status_notifier_types.h"
#include "ui/resource_manager.h"

namespace {

using ui::qt::MenuLayout;

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";

const auto* const g_bus = ::testing::AddGlobalTestEnvironment(new app_test::SessionBusApp);

// The panel's StatusNotifierWatcher, with a host once HostCame says so.
class Watcher final : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (member == QLatin1String("RegisterStatusNotifierItem")) {
            item = message.arguments().value(0).toString();
            connection.send(message.createReply());
        } else if (member == QLatin1String("Get") &&
                   message.arguments().value(1).toString() ==
                       QLatin1String("IsStatusNotifierHostRegistered")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(host))));
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
        }
        return true;
    }
    // A host registered: the watcher tells its items.
    void HostCame(QDBusConnection& bus) {
        host = true;
        bus.send(QDBusMessage::createSignal(QString::fromLatin1(kWatcherPath),
                                            QString::fromLatin1(kWatcher),
                                            QStringLiteral("StatusNotifierHostRegistered")));
    }
    QString item;  // the service name registered last
    bool host = false;
};

class TrayBusTest : public app_test::SessionBusWindowTest {
  protected:
    void ReleaseBus() override {
        if (panel_ != nullptr) {
            panel_->unregisterObject(QString::fromLatin1(kWatcherPath));
            panel_->unregisterService(QString::fromLatin1(kWatcher));
            QDBusConnection::disconnectFromBus(panel_->name());
        }
    }

    // The panel's own connection, with its watcher on it.
    void PanelStarts() {
        panel_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("panel")));
        ASSERT_TRUE(panel_->isConnected());
        ASSERT_TRUE(panel_->registerVirtualObject(QString::fromLatin1(kWatcherPath), &watcher_));
        ASSERT_TRUE(panel_->registerService(QString::fromLatin1(kWatcher)));
    }

    // A call of the panel's, answered while the program runs.
    QDBusMessage Call(const QString& path, const QString& interface, const QString& member,
                      const QVariantList& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(watcher_.item, path, interface, member);
        call.setArguments(args);
        QDBusPendingCall pending = panel_->asyncCall(call);
        EXPECT_TRUE(RunUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    }
    MenuLayout Layout() {
        const QDBusMessage reply =
            Call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                 QStringLiteral("GetLayout"), {0, -1, QStringList{}});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return qdbus_cast<MenuLayout>(reply.arguments().value(1));
    }
    static MenuLayout Child(const QDBusVariant& child) {
        return qdbus_cast<MenuLayout>(child.variant());
    }
    // The id of the menu item labelled `label`; -1 when there is none.
    int IdOf(const QString& label) {
        for (const QDBusVariant& child : Layout().children) {
            const MenuLayout item = Child(child);
            if (item.properties.value(QStringLiteral("label")).toString() == label) return item.id;
        }
        return -1;
    }

    static std::string Text(const char* key) {
        return ui::CResourceManager::GetInstance()->GetText(key);
    }
    std::string CloseTip() const {
        return window_->GetPaintManager()->FindControl("exit_btn")->GetToolTip();
    }

    std::unique_ptr<QDBusConnection> panel_;
    Watcher watcher_;
};

TEST_F(TrayBusTest, APanelThatComesAfterTheStartShowsTheIconAndItsMenuChoosesProfiles) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    model::ProfileList list = app_test::NamedProfiles({u"Office", u"Arena_1"});
    list[1]->dpiX[0] = 30;  // 1500 DPI
    ASSERT_TRUE(model::ProfileStore(folder_ / "Data/").SaveStore(list, model::StoreHeader{}));
    mouse.Plug(emu::Transport::kCable);
    app::CMainWnd& wnd = Start();
    ASSERT_TRUE(RunUntil([&] { return wnd.TrayIcon().IsCreated(); }));
    ui::qt::StatusNotifierItem* item = session_->View().ItemOf(&wnd.TrayIcon());
    ASSERT_NE(item, nullptr);
    // No tray yet: the close button quits.
    EXPECT_EQ(CloseTip(), Text("quit_text"));

    // The panel's watcher comes, then its host.
    PanelStarts();
    ASSERT_TRUE(RunUntil([&] { return watcher_.item == item->ServiceName(); }));
    session_->Settle();
    EXPECT_FALSE(item->Hosted()) << "a watcher without a host shows nothing";
    EXPECT_EQ(CloseTip(), Text("quit_text"));
    watcher_.HostCame(*panel_);
    ASSERT_TRUE(RunUntil([&] { return CloseTip() == Text("hide_text"); }));

    // The icon by name and as ARGB32 in network byte order.
    const QDBusMessage all = Call(
        QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"), {QStringLiteral("org.kde.StatusNotifierItem")});
    const QVariantMap props = qdbus_cast<QVariantMap>(all.arguments().value(0));
    EXPECT_EQ(props.value(QStringLiteral("IconName")).toString(),
              QStringLiteral("org.varok.Varok-symbolic"));
    const auto pixmaps = qdbus_cast<ui::qt::SniPixmaps>(props.value(QStringLiteral("IconPixmap")));
    ASSERT_FALSE(pixmaps.isEmpty());
    const ui::qt::SniPixmap& p = pixmaps.last();
    ASSERT_EQ(p.argb.size(), p.width * p.height * 4);
    const QImage icon =
        QImage(QStringLiteral(VAROK_RES_DIR "icon.png"))
            .scaled(p.width, p.height, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    const QRgb centre = icon.pixel(p.width / 2, p.height / 2);
    const qsizetype at = (static_cast<qsizetype>(p.height / 2) * p.width + p.width / 2) * 4;
    EXPECT_EQ(static_cast<std::uint8_t>(p.argb[at]), qAlpha(centre));
    EXPECT_EQ(static_cast<std::uint8_t>(p.argb[at + 1]), qRed(centre));
    EXPECT_EQ(static_cast<std::uint8_t>(p.argb[at + 3]), qBlue(centre));
    const auto tip = qdbus_cast<ui::qt::SniToolTip>(props.value(QStringLiteral("ToolTip")));
    EXPECT_EQ(tip.title.toStdString(), "Varok Pro Gaming mouse");
    EXPECT_EQ(tip.text.toStdString(), "Battery: Charging");

    // One radio item per profile, the current one ticked; the battery item can't be chosen.
    int radios = 0;
    for (const QDBusVariant& child : Layout().children) {
        const QVariantMap item = Child(child).properties;
        if (item.value(QStringLiteral("toggle-type")).toString() != QLatin1String("radio"))
            continue;
        ++radios;
        const bool office = item.value(QStringLiteral("label")).toString() == "Office";
        EXPECT_EQ(item.value(QStringLiteral("toggle-state")).toInt(), office ? 1 : 0);
    }
    EXPECT_EQ(radios, 2);
    const int battery = IdOf(QStringLiteral("Battery: Charging"));
    ASSERT_GT(battery, 0);
    const QDBusMessage enabled =
        Call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
             QStringLiteral("GetProperty"), {battery, QStringLiteral("enabled")});
    EXPECT_FALSE(qvariant_cast<QDBusVariant>(enabled.arguments().value(0)).variant().toBool());
    const int arena = IdOf(QStringLiteral("Arena__1"));  // its underscore no mnemonic
    ASSERT_GT(arena, 0);

    // Chosen in the panel's menu: written to the mouse as a click in the list does.
    ASSERT_TRUE(RunUntil([&] { return !wnd.Hub().Profiles().empty(); }));
    Call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
         QStringLiteral("Event"),
         {arena, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    ASSERT_TRUE(RunUntil([&] { return mouse.State().stageDpi[0] == 1500; }));
    EXPECT_EQ(wnd.Hub().CurrentIndex(), 1u);
    for (const QDBusVariant& child : Layout().children) {
        const MenuLayout entry = Child(child);
        if (entry.id == arena) {
            EXPECT_EQ(entry.properties.value(QStringLiteral("toggle-state")).toInt(), 1);
        }
    }

    // The program's own menu where the panel asks for it, with the profiles in it.
    Call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
         QStringLiteral("ContextMenu"), {300, 400});
    ASSERT_TRUE(RunUntil([&] { return wnd.TrayMenu() != nullptr; }));
    const ui::Rect placed = wnd.TrayMenu()->GetWindowRect();
    EXPECT_EQ(placed.left, 300);
    EXPECT_EQ(placed.top, 400);
    ui::CMenuUI* menu = wnd.TrayMenu()->GetMenuUI();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->FindItem("tray_profile_1"), nullptr);
    EXPECT_FALSE(menu->FindItem("tray_battery")->IsEnabled());
    wnd.TrayMenu()->DestroyMenu();

    // Hidden in the tray, back by the panel's Activate.
    wnd.ShowWindow(false);
    session_->Settle();
    Call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
         QStringLiteral("Activate"), {0, 0});
    EXPECT_TRUE(RunUntil([&] { return wnd.IsVisible(); }));

    // The panel goes: the close button quits again.
    panel_->unregisterService(QString::fromLatin1(kWatcher));
    EXPECT_TRUE(RunUntil([&] { return CloseTip() == Text("quit_text"); }));
}

}  // namespace
